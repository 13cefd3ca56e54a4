#pragma once

#include <QtGlobal>

namespace tessavel {

struct TwipsRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipsRect&) const = default;
};

// Where the main window's panes stand, in twips of its client area.
struct MainLayout
{
    int framesTop = 0; // top of the four frames along the bottom edge
    TwipsRect famHidden;
    TwipsRect txtMain;
    TwipsRect cmdBar{0, 0, 0, 195};
    TwipsRect txtNote;
    bool operator==(const MainLayout&) const = default;
};

inline constexpr int kFrameHeight = 1095;
inline constexpr int kOffScreen = -20000;
inline constexpr int kMinWindowTwips = 1000;
inline constexpr int kMinNoteHeight = 500;

// Arranges the panes for a client area of width x height twips. A step whose size would be
// negative (a very small window) is skipped and keeps the value it had in `previous`.
MainLayout arrangeMainWindow(const MainLayout& previous, int width, int height, bool viewNote,
                             int noteHeight);

// The note height while the bar is dragged to barTop.
int dragNoteHeight(int famHiddenHeight, int txtMainTop, int barTop);
// The note height when the bar is released: at least 500, at most the pane's height - 500.
int releasedNoteHeight(int noteHeight, int famHiddenHeight);

} // namespace tessavel
