#pragma once

class QWidget;
class QKeySequence;

namespace tessavel {

// Access keys (Alt+letter) in every window, acting on the first press:
// - in a window with a menu bar, the menu titles win: Alt+F opens File even where a button
//   of the window carries the same letter (inside an open menu Qt's own handling stays);
// - a letter that one control alone carries acts on it: a button is pressed at once, without
//   the pressed-button animation that would delay the click; a label or frame moves the focus
//   to its control;
// - a letter that several controls of the window share moves the focus to the next of them
//   after the focused control, in Tab order, and presses nothing.
// Installed once for the whole program.
void installAccessKeys();

// What an access key does in `window`, done now (a click is queued, so that no message box
// runs inside the key's own handling). False when nothing in the window has it.
bool pressAccessKey(QWidget* window, const QKeySequence& key);

} // namespace tessavel
