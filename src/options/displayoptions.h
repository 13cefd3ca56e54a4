#pragma once

#include "app/appstate.h"
#include "platform/platform.h"

#include <array>

namespace tessavel {

// The sizes of the View menu's "Font Size" entries, from "Small" to "Really too large".
inline constexpr std::array<qint16, 5> kFontSizePresets{10, 14, 17, 24, 30};

// A font dialog may return half points; the boxes take whole points, halves going to the even
// number so that 10.5 and 11.5 do not both round up.
qint16 roundFontSize(double points);

// Sets the size of one of the View menu's presets (index 0 to 4); the other font fields stay.
void applyFontPreset(ViewSettings& settings, int preset);

// Sets the sections per page, kept within 1 to kMaxSectionsPerPage.
void setSectionsPerPage(ViewSettings& settings, int sections);

// What the font dialog is given, and what is taken back from it.
FontChoice fontChoiceOf(const ViewSettings& settings);
void takeFontChoice(ViewSettings& settings, const FontChoice& choice);

} // namespace tessavel
