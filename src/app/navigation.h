#pragma once

#include "app/appstate.h"
#include "reader/recordset.h"

#include <QString>

namespace tessavel {

// The number that the leading characters of a text spell, blanks ignored ("7abc" is 7,
// " 1 2" is 12), or 0 when they spell none. A number too large to hold saturates.
qint64 pageNumberValue(const QString& text);

// Finds the first section that begins on `page` or, failing that, on one of the ten pages
// after it. The record set's repositioning handler reports each outcome in gPageFound.
void seekPage(RecordSet& records, AppState& state, qint64 page);

// The main window's size and place on a screen of the given size in twips.
struct WindowPlacement
{
    int left, top, width, height;
};
WindowPlacement mainWindowPlacement(int screenWidth, int screenHeight);

} // namespace tessavel

namespace tessavel {

// Where Ctrl+PageDown (forward) or Ctrl+PageUp leads: the record-set position a whole page of
// `perPage` sections away, so that pages follow one another without overlap; backwards no
// further than the first record. -1 when the page already shows the end of the record set in
// that direction (nothing to move).
int pageStepPosition(int position, int count, int perPage, bool forward);

} // namespace tessavel
