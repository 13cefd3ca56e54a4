#pragma once

#include "reader/condition.h"

#include <QString>
#include <QVariant>

#include <array>

namespace tessavel {

struct AppState;
struct BookRecord;

// Slots 0 to 8 hold the user's bookmarks; slot 9 is carried through the settings untouched.
inline constexpr int kBookmarks = 9;

// One row of the Bookmarks dialog as the user left it: what OK writes back.
struct BookmarkRow
{
    QString description; // as typed
    QString section;
    QString page;
    QString key; // the slot's key as text
    // A bookmark the dialog does not list (its key is not a positive number): OK keeps it, key
    // as stored, since the user had no way to see or clear it.
    bool unlisted = false;
    QVariant storedKey;
};

// The section as a bookmark shows it: the roman number trimmed, or one space when it has none.
QString bookmarkSectionText(const QString& roman);

// The lowest slot among 0 to 8 whose description is empty, or -1 when all nine are taken.
int lowestFreeBookmarkSlot(const AppState& state);

// Fills a slot from a record: the description trimmed, the page as text ("" when it has none).
void fillBookmark(AppState& state, int slot, const QString& description, const BookRecord& record);

// Adds a bookmark in the lowest free slot; the slot used, or -1 when none is free.
int addBookmark(AppState& state, const QString& description, const BookRecord& record);

// The numeric value of a key as stored (number, or text from the settings); 0 when it is
// empty or not a number.
double bookmarkKeyValue(const QVariant& key);
// The key as text with surrounding spaces removed.
QString bookmarkKeyText(const QVariant& key);
// The record the key points at; a key that is not a whole number points at no record.
Condition bookmarkJumpCondition(const QVariant& key);

// The BookMark menu entry of a slot: section, one space, description.
QString bookmarkMenuCaption(const AppState& state, int slot);

// The Bookmarks dialog's OK: every slot 0 to 8 is reset (key -1), then the rows that still
// have a description are written in order into slots 0, 1, 2, ...; slot 9 is left alone.
void applyBookmarkRows(AppState& state, const std::array<BookmarkRow, kBookmarks>& rows);

} // namespace tessavel
