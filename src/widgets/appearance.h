#pragma once

class QIcon;
class QPalette;
class QString;

namespace tessavel {

// The windows are designed with fixed colours of their own (the grey bookmark frame, the white
// print surface, the blue titles) on light controls. A dark desktop palette under them would
// leave light text on those light surfaces, so the program keeps one light look everywhere:
// the Fusion style with its own palette, every colour role set, so that a later change of the
// desktop's palette cannot fill any role in. The page and note boxes keep the user's colours.
// The window icon it sets has one size; set programIcon() once the first window is shown.
void useProgramLook();

// That light palette, every role of every colour group set.
QPalette programPalette();

// Makes the help text and the icons, built into the program, readable under ":/".
void registerProgramResources();

// The name of the style the program draws with (whatever the style wrapped around it), for a
// widget's own style of the same kind.
QString programStyleName();

// The program's icon at every size it ships, so that it is sharp at any display scale.
QIcon programIcon();

} // namespace tessavel
