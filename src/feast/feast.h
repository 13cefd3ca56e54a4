#pragma once

#include "app/appstate.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tessavel {

class RecordSet;

// The line between two writings of the Feast document where the user puts a page break in a
// word processor. Users know it by this exact text, misspelling included.
inline const QString kPageBreakMarker = QStringLiteral(
    "---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------");

// The selection window offers at most this many sections.
inline constexpr int kFeastListLimit = 500;

// A calendar date such as "March 21" (English month name, blank, day) in the given year;
// an invalid date when the text is not of that form.
QDate feastDateIn(const QString& monthAndDay, int year);

// The list position (0 to 18) of the Feast to offer first: the last Feast in table order that
// falls 0 to 18 days from today, in today's year; the last Feast when none does.
int preselectFeast(const AppState& state, QDate today);

// The Feast list entry for table index 1 to 19, e.g. "Splendor (March 21)".
QString feastEntry(const AppState& state, int index);

// One writing of the Feast: heading, section number and text, and the source reference.
// Missing fields count as empty text.
QString composeWriting(const QString& community, const QString& feast, const QVariant& roman,
                       const QVariant& body, const QVariant& page);
// The same from the current record of a record set.
QString composeWriting(const QString& community, const QString& feast, const RecordSet& records);

// The saved Feast document: every writing followed by the page-break marker between empty lines.
QString feastDocument(const QStringList& writings);

// Narrows the record set to the sections whose text holds the topic (blanks at its ends left
// out) and returns how many there are, with the last one current. When none does, the record
// set holds the whole book again and 0 is returned.
int RunTopicQuery(RecordSet& records, const QString& topic);

// The question asked when fewer sections were found than writings requested.
QString fewerWritingsQuestion(int found, int requested);

// One line of the selection list: page and the start of the section text.
QString feastListEntry(const QVariant& page, const QVariant& body);

} // namespace tessavel
