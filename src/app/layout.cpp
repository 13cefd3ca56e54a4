/*
 * Computes where the main window's panes stand, as plain arithmetic in twips on the layout passed
 * in. The hidden pane is sized first, and the text, bar and note are then fitted into it. While
 * the bar is dragged, one helper turns its position into a note height, and another limits that
 * height on release.
 */
#include "app/layout.h"

#include <cmath>

namespace tessavel {

namespace {
// Setting a negative size fails; the step is skipped and the old value stays.
void setSize(int& field, double value)
{
    // The test comes before rounding, so -0.4 is refused too, not rounded to 0.
    if (value >= 0)
        field = int(std::lround(value));
}
} // namespace

MainLayout arrangeMainWindow(const MainLayout& previous, int width, int height, bool viewNote,
                             int noteHeight)
{
    // A copy, since skipped sizes, and the note's width and top while it is hidden, must keep
    // their old values.
    MainLayout l = previous;
    l.framesTop = height - kFrameHeight - 50;
    l.famHidden.left = 0;
    l.famHidden.top = 0;
    setSize(l.famHidden.width, width);
    setSize(l.famHidden.height, height - kFrameHeight - 100);
    l.txtMain.left = 50;
    setSize(l.txtMain.width, l.famHidden.width - 100);
    l.txtMain.top = 150;
    setSize(l.txtNote.height, noteHeight);
    if (viewNote) {
        // The text's height comes first because the note's top and then the bar's top follow from
        // it. With a pane of 8805, a note of 2000 and a bar of 195 it is 8805 - 225 - 2000 - 195 =
        // 6385, which puts the note at 6730 and the bar at 6535.
        setSize(l.txtMain.height,
                l.famHidden.height - 1.5 * l.txtMain.top - l.txtNote.height - l.cmdBar.height);
        l.txtNote.left = l.txtMain.left;
        l.txtNote.width = l.txtMain.width;
        l.txtNote.top = l.txtMain.top + l.txtMain.height + l.cmdBar.height;
        l.cmdBar.left = l.txtMain.left;
        l.cmdBar.width = l.txtMain.width;
        l.cmdBar.top = l.txtNote.top - l.cmdBar.height;
    } else {
        setSize(l.txtMain.height, l.famHidden.height - 1.5 * l.txtMain.top);
        l.txtNote.left = kOffScreen;
        l.cmdBar.left = kOffScreen;
    }
    return l;
}

int dragNoteHeight(int famHiddenHeight, int txtMainTop, int barTop)
{
    return famHiddenHeight - txtMainTop - barTop;
}

int releasedNoteHeight(int noteHeight, int famHiddenHeight)
{
    if (noteHeight < kMinNoteHeight)
        noteHeight = kMinNoteHeight;
    // Applied last, so this limit wins in a pane lower than 1000 twips: 800 gives 300.
    if (noteHeight > famHiddenHeight - kMinNoteHeight)
        noteHeight = famHiddenHeight - kMinNoteHeight;
    return noteHeight;
}

} // namespace tessavel
