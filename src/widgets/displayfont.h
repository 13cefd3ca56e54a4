#pragma once

class QWidget;

namespace tessavel {

struct ViewSettings;

// The display settings' font on a box: bold, size, name and italic, the order in which the page
// box takes them when it loads.
void applyDisplayFont(QWidget* box, const ViewSettings& settings);
// The display font and then the settings' text and background colours.
void applyDisplayLook(QWidget* box, const ViewSettings& settings);

} // namespace tessavel
