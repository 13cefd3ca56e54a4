#pragma once

#include "reader/edition.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

namespace tessavel {

// The most sections one page shows; ParagraphsPerPage stays within 1 and this.
inline constexpr int kMaxSectionsPerPage = 10;

// The display settings; 16-bit booleans hold -1 for true and 0 for false.
struct ViewSettings
{
    QString FontName = QStringLiteral("Times New Roman");
    qint16 FontSize = 12;
    qint16 FontBold = 0;
    qint16 FontItalic = 0;
    qint16 ParagraphsPerPage = 4;
    qint32 ForeColor = 16777215; // white; red in the lowest byte
    qint32 BackColor = 16711680; // blue
    qint16 NoteHeight = 500;
    qint16 ViewNote = -1;
    qint16 ShowSectionNumbers = -1; // the section numbers beside the page

    bool operator==(const ViewSettings&) const = default;
};

inline constexpr int kFeasts = 19;
inline constexpr int kBookmarkSlots = 10;
inline constexpr int kQueryTerms = 7;

// The state the windows share. One object, made fresh by each run (and each test).
struct AppState
{
    ViewSettings gSettings;
    // The section list is the book's own (SectionListModel): it follows the book that is open.
    std::array<QString, kFeasts + 1> gFeastName; // positions 1 to 19
    std::array<QString, kFeasts + 1> gFeastDate;
    std::array<QString, kBookmarkSlots> gBookmarkText;
    std::array<QString, kBookmarkSlots> gBookmarkSection;
    std::array<QString, kBookmarkSlots> gBookmarkPage;
    std::array<QVariant, kBookmarkSlots> gBookmarkID;
    std::array<QString, kQueryTerms> gQueryTerms;
    QStringList gFeastWritings;
    QString gCommunityName;
    // Where the reader is: the first section of the page shown, and the places visited before
    // (PlaceHistory::toText), both kept for the next start.
    QString gLastSection;
    QString gPlaceHistory;

    bool gInQuery = false;
    bool gBuildingIndex = false;
    bool gInhibitGoto = false;
    bool gSeekingPage = false;
    bool gPageFound = false;

    // The user has been told that the settings store cannot be written (told once, until a
    // save succeeds again).
    bool settingsFailureTold = false;
};

void InitTables(AppState& state);

// A true boolean as the 16-bit fields hold it.
inline constexpr qint16 kTrue = -1;
inline bool isTrue(qint16 v)
{
    return v != 0;
}

} // namespace tessavel
