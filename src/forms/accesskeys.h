#pragma once

class QWidget;
class QKeySequence;

namespace tessavel {

// Access keys (Alt+letter) that act at once, one press one action, in every window:
// - in a window with a menu bar, the menu titles win: Alt+F opens File even where a button
//   of the window carries the same letter;
// - otherwise the press acts on the control whose caption carries the letter, without the
//   pressed-button animation that would delay the click;
// - where several controls of one window share a letter, the first in Tab order takes the
//   press; pressed again while the focus is still on the control it reached, it goes on to the
//   next one.
// Installed once for the whole program.
void installAccessKeys();

// What an access key does in `window`, done now (the click itself is queued, so that no
// message box runs inside the key's own handling). False when nothing in the window has it.
bool pressAccessKey(QWidget* window, const QKeySequence& key);

} // namespace tessavel
