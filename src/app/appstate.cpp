/*
 * Fills the feast names and dates of an AppState and clears two of its flags, leaving its other
 * fields as they were.
 */
#include "app/appstate.h"

namespace tessavel {

void InitTables(AppState& s)
{
    s.gInhibitGoto = false;
    s.gSeekingPage = false;
    static const char* const names[kFeasts] = {
        "Splendor",   "Glory",  "Beauty",      "Grandeur", "Light",     "Mercy", "Words",
        "Perfection", "Names",  "Might",       "Will",     "Knowledge", "Power", "Speech",
        "Questions",  "Honour", "Sovereignty", "Dominion", "Loftiness"};
    static const char* const dates[kFeasts] = {
        "March 21",     "April 9",    "April 28",   "May 17",      "June 5",
        "June 24",      "July 13",    "August 1",   "August 20",   "September 8",
        "September 27", "October 16", "November 4", "November 23", "December 12",
        "December 31",  "January 19", "February 7", "March 2"};
    // Positions start at 1 but the literals at 0: i = 1 takes "Splendor" and "March 21", i = 19
    // "Loftiness" and "March 2". Position 0 is not written.
    for (int i = 1; i <= kFeasts; ++i) {
        s.gFeastName[std::size_t(i)] = QString::fromLatin1(names[i - 1]);
        s.gFeastDate[std::size_t(i)] = QString::fromLatin1(dates[i - 1]);
    }
}

} // namespace tessavel
