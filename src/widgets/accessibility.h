#pragma once

#include <QList>

class QRadioButton;
class QString;
class QWidget;

namespace tessavel {

// Lets an accessible name given to a combo box reach assistive technology. On Linux Qt reports
// a combo box's current entry as its name, so a list of numbers would be called "4" or "1"; here
// the name is the control's own and the entry stays its value, offered as the box's text (where
// screen readers read a combo box's value) and said when it changes while the box has the focus
// and its list is closed. Line edits report text attribute runs that cover their text, so
// that a screen reader reads a whole line and selection. Call once the application exists and
// before the first window is built; later calls do nothing.
void installAccessibleNames();

// Has a screen reader say `message` once, wherever the focus is, in `window` or in a dialog
// over it. Qt 6.4 has no announcement event, and the name and description changes it sends
// carry an object where readers expect the new text; a notification inside a status bar that
// appears is read out as it is, without a role. Nothing happens while no assistive technology
// listens.
void announce(QWidget* window, const QString& message);

// Tab enters a group of radio buttons at its checked one, where the arrows then move the
// choice; the others keep the arrows and the mouse but are no Tab stops of their own.
void tabToCheckedRadio(const QList<QRadioButton*>& group);

} // namespace tessavel
