/*
 * Turns typed text into a page number, looks that page up in the record set, and works out window
 * placement and whole-page steps. The search relies on state shared with the record set's handler;
 * the other functions depend on their arguments alone.
 */
#include "app/navigation.h"

#include <algorithm>
#include <limits>

namespace tessavel {

qint64 pageNumberValue(const QString& text)
{
    qint64 value = 0;
    bool negative = false;
    bool signSeen = false;
    bool digits = false;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            continue;
        // One sign counts, and only before the first digit: "- 5" is -5, while "--5" stops at the
        // second sign and gives 0.
        if (!digits && !signSeen && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            negative = c == QLatin1Char('-');
            signSeen = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        digits = true;
        const int d = c.unicode() - '0';
        // Tested before multiplying, so the product cannot overflow. Once at the maximum, the
        // value stays there for each further digit.
        if (value > (std::numeric_limits<qint64>::max() - d) / 10)
            value = std::numeric_limits<qint64>::max();
        else
            value = value * 10 + d;
    }
    return negative ? -value : value;
}

void seekPage(RecordSet& records, AppState& state, qint64 page)
{
    records.findFirst(Condition::pageEquals(page));
    // gPageFound must already hold the outcome of the previous search when the loop tests it; the
    // first hit ends the loop.
    for (int k = 1; k <= 10 && !state.gPageFound; ++k)
        records.findFirst(Condition::pageEquals(page + k));
}

WindowPlacement mainWindowPlacement(int screenWidth, int screenHeight)
{
    return {0, 0, int(screenWidth * 0.98), int(screenHeight * 0.95)};
}

} // namespace tessavel

namespace tessavel {

int pageStepPosition(int position, int count, int perPage, bool forward)
{
    if (count <= 0 || position < 0 || position >= count || perPage < 1)
        return -1;
    // With 10 records and 4 to a page, position 3 leads to 7, and 7 leads nowhere because 11 is
    // past the last position, 9. Backwards, 3 stops at 0.
    if (forward)
        return position + perPage <= count - 1 ? position + perPage : -1;
    return position > 0 ? std::max(0, position - perPage) : -1;
}

} // namespace tessavel
