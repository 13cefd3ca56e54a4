#pragma once

#include <QString>

namespace tessavel {

class Condition;
class RecordSet;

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

// Which match a find moves to.
enum class FindMove
{
    First,
    Next,
    Previous,
    Last
};

// Moves the record set to a record that meets the condition; when there is none, it goes back
// to the record it was on (the caller tells the user). Returns whether one was found.
bool findOrStay(RecordSet& records, const Condition& condition, FindMove move);

} // namespace tessavel
