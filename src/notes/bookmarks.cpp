/*
 * Keeps bookmarks in four parallel arrays of the shared state, for text, page, section and record
 * key, where one index is one bookmark and an empty text marks a free slot. A new bookmark takes
 * the first free slot, while the dialog's rows replace them all and close the gaps. A stored key
 * may be a number or text, so the key helpers go through its text form.
 */
#include "notes/bookmarks.h"

#include "app/appstate.h"
#include "reader/book.h"

#include <cmath>

namespace tessavel {

QString bookmarkSectionText(const QString& roman)
{
    const QString t = roman.trimmed();
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

int lowestFreeBookmarkSlot(const AppState& state)
{
    for (int k = 0; k < kBookmarks; ++k) {
        if (state.gBookmarkText[std::size_t(k)].isEmpty())
            return k;
    }
    return -1;
}

void fillBookmark(AppState& state, int slot, const QString& description, const BookRecord& record)
{
    const auto k = std::size_t(slot);
    // Text that trims to nothing leaves the slot free for lowestFreeBookmarkSlot, so the next
    // bookmark would take it.
    state.gBookmarkText[k] = description.trimmed();
    state.gBookmarkPage[k] = record.page ? QString::number(*record.page) : QString();
    state.gBookmarkSection[k] = bookmarkSectionText(record.roman);
    state.gBookmarkID[k] = QVariant(record.id);
}

int addBookmark(AppState& state, const QString& description, const BookRecord& record)
{
    const int slot = lowestFreeBookmarkSlot(state);
    if (slot >= 0)
        fillBookmark(state, slot, description, record);
    return slot;
}

double bookmarkKeyValue(const QVariant& key)
{
    if (!key.isValid() || key.isNull())
        return 0;
    bool ok = false;
    const double v = key.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString bookmarkKeyText(const QVariant& key)
{
    return key.isValid() && !key.isNull() ? key.toString().trimmed() : QString();
}

Condition bookmarkJumpCondition(const QVariant& key)
{
    const QString text = bookmarkKeyText(key);
    bool ok = false;
    // Whole numbers are read as integers first, because a double cannot hold every id above 2^53
    // exactly.
    const qint64 id = text.toLongLong(&ok);
    if (ok)
        return Condition::idEquals(id);
    const double v = text.toDouble(&ok);
    // Text such as 12.0 or 1e3 still names a record, 12 or 1000, but 12.5 does not. The 9e15 limit
    // lies just under 2^53, so the cast is exact.
    if (ok && std::isfinite(v) && v == std::trunc(v) && std::abs(v) < 9e15)
        return Condition::idEquals(qint64(v));
    return Condition::never();
}

QString bookmarkMenuCaption(const AppState& state, int slot)
{
    const auto k = std::size_t(slot);
    return state.gBookmarkSection[k] + QLatin1Char(' ') + state.gBookmarkText[k];
}

void applyBookmarkRows(AppState& state, const std::array<BookmarkRow, kBookmarks>& rows)
{
    // target never passes k: with rows 0 and 2 filled and row 1 empty, row 2 clears slot 2 and is
    // then written to slot 1.
    std::size_t target = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Reset first: the rows are read from the dialog, so writing into an earlier slot
        // never loses a row that is still to come.
        state.gBookmarkText[k].clear();
        state.gBookmarkSection[k].clear();
        state.gBookmarkPage[k].clear();
        state.gBookmarkID[k] = QVariant(qint64(-1));
        const BookmarkRow& row = rows[k];
        if (row.description.isEmpty())
            continue;
        state.gBookmarkText[target] = row.description;
        state.gBookmarkPage[target] = row.page;
        state.gBookmarkSection[target] = row.section;
        const double key = bookmarkKeyValue(row.key);
        // For a listed row, the text 5 becomes an integer key and 2.5 stays a double.
        state.gBookmarkID[target] = row.unlisted ? row.storedKey
                                    : key == std::trunc(key) && std::abs(key) < 9e15
                                        ? QVariant(qint64(key))
                                        : QVariant(key);
        ++target;
    }
}

} // namespace tessavel
