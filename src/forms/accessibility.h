#pragma once

namespace tessavel {

// Lets an accessible name given to a combo box reach assistive technology. On Linux Qt reports
// a combo box's current entry as its name, so a list of numbers would be called "4" or "1"; here
// the name is the control's own and the entry stays its value. Call once the application
// exists and before the first window is built; later calls do nothing.
void installAccessibleNames();

} // namespace tessavel
