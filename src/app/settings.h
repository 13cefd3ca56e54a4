#pragma once

#include "app/appstate.h"
#include "platform/platform.h"

#include <QList>

#include <array>
#include <variant>

class QObject;

namespace tessavel {

inline const QString kSettingsApp = QStringLiteral("vornik");
inline const QString kSettingsSection = QStringLiteral("Settings");
inline const QString kDefaultCommunityName =
    QStringLiteral("The Local Spiritual Assembly of the Orvanes of ");

// The keys of the store, each under the one spelling that stored files hold. The store compares
// names without letter case, so files that spell a key otherwise are read all the same.
namespace settingKeys {
inline const QString FontName = QStringLiteral("FontName");
inline const QString FontSize = QStringLiteral("FontSize");
inline const QString FontBold = QStringLiteral("FontBold");
inline const QString FontItalic = QStringLiteral("FontItalic");
inline const QString ParagraphsPerPage = QStringLiteral("ParagraphsPerPage");
inline const QString ForeColor = QStringLiteral("ForeColor");
inline const QString BackColor = QStringLiteral("BackColor");
inline const QString NoteHeight = QStringLiteral("NoteHeight");
inline const QString ViewNote = QStringLiteral("ViewNote");
inline const QString CommunityName = QStringLiteral("Communityname");
inline const QString LastSection = QStringLiteral("LastSection");
inline const QString ShowSectionNumbers = QStringLiteral("ShowSectionNumbers");
inline const QString PlaceHistory = QStringLiteral("PlaceHistory");
// The bookmark keys take the slot's digit after the stem: "BookMarkText0" to "BookMarkID9".
inline const QString BookmarkText = QStringLiteral("BookMarkText");
inline const QString BookmarkSection = QStringLiteral("BookMarkSection");
inline const QString BookmarkPage = QStringLiteral("BookMarkPage");
inline const QString BookmarkID = QStringLiteral("BookMarkID");
} // namespace settingKeys

// One stored value: its key, and the text the store holds for it.
struct StoredSetting
{
    QString key;
    QString text;
};

// How a stored text becomes a value of the state.
enum class SettingKind
{
    Text,    // text, unchanged
    Int16,   // text to 16-bit integer
    Int32,   // text to 32-bit integer
    Flag,    // "True"/"False" to a 16-bit boolean (-1 or 0)
    Variant, // the text read, unchanged, held as a variant (a bookmark's record key)
};

// Where a setting lives in the state: a field of the display settings, a text of the state, or
// one slot of a bookmark array.
using SettingMember =
    std::variant<QString ViewSettings::*, qint16 ViewSettings::*, qint32 ViewSettings::*,
                 QString AppState::*, std::array<QString, kBookmarkSlots> AppState::*,
                 std::array<QVariant, kBookmarkSlots> AppState::*>;

// One row of the store's table: reading and writing both go through it, so a setting cannot be
// saved without being read back (or the other way round).
struct SettingRow
{
    QString readKey;
    QString writtenKey;
    SettingMember member;
    int slot = -1; // the array position, for the bookmark rows
    SettingKind kind = SettingKind::Text;
    QString defaultText;             // what a store that lacks the key gives
    bool (*check)(qint32) = nullptr; // a number it refuses takes the default
};

// Every row, in the order the keys are written.
const QList<SettingRow>& settingTable();

// The text a row's value is stored as, and the value a stored text gives.
QString settingText(const SettingRow& row, const AppState& state);
void applySettingText(const SettingRow& row, const QString& text, AppState& state);

// Every stored value of a state, in the order they are written.
QList<StoredSetting> storedSettings(const AppState& state);
// The texts a store that holds nothing gives.
QList<StoredSetting> defaultSettings();

// Reads the display settings, the community name and the bookmark table. A value that does
// not convert (a hand edit) takes its key's default; sections per page outside 1 to 10 take 4.
void LoadSettings(AppState& state, SettingsBackend& store);

// Writes every key, the empty bookmark slots included, in one write of the store.
bool SaveSettings(const AppState& state, SettingsBackend& store);

// Saves the store as soon as what it holds changes, so that nothing the user set waits for a
// clean exit. When the store cannot be written the user is told once (again only after a
// save has succeeded in between), after the current event has ended: the caller may be a
// button's handler. `context` ends the pending message if it goes first.
bool storeSettings(AppState& state, Platform& platform, QObject* context);

// At exit: saves the store and, when it cannot be written and the user has not been told yet,
// tells them now what is lost.
bool storeSettingsAtExit(AppState& state, Platform& platform);

// What the user is told when the store cannot be written.
QString settingsNotSavedMessage(const QString& location, const QString& reason, bool atExit);

// The conversions of the stored texts, exposed for tests.
qint16 settingToInt16(const QString& text, qint16 fallback);
qint32 settingToInt32(const QString& text, qint32 fallback);
bool settingToBool(const QString& text, bool fallback);
QString settingFromVariant(const QVariant& value);

} // namespace tessavel
