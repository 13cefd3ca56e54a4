#pragma once

#include <QString>

namespace tessavel {

// Removes the blanks (spaces only) at both ends, as the search box is tidied; other white
// space is part of what the user looks for.
QString trimBlanks(const QString& text);

// The search text a click on one of the find buttons works with: the box text without its
// outer blanks, padded with one blank on each side for Whole Word. Written back into the box.
QString searchTextFor(const QString& boxText, bool wholeWord);

// True when a search text holds nothing but blanks: nothing to look for.
bool isBlankSearch(const QString& searchText);

// Where Next finds the next occurrence inside the page, or -1. The search starts at the last
// character of the current selection (selStart + length - 1), so an occurrence that overlaps
// the one found before by one character is found too (a one-character text starts one further
// on); a selection at 0 means the page has not been searched into yet and is never searched.
qsizetype findInPageIndex(const QString& pageText, qsizetype selStart, const QString& searchText);

// Where the occurrence is selected after a move: the first one in the page, ignoring case,
// unless it starts at the very first character (or is missing): then -1.
qsizetype foundSelectionStart(const QString& pageText, const QString& searchText);

} // namespace tessavel
