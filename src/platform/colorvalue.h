#pragma once

#include <QColor>

namespace tessavel {

// Colours are held as 32-bit values with red in the lowest byte, in the settings as in the
// colour dialog's answer.
QColor colorFromValue(qint32 value);
qint32 valueFromColor(const QColor& color);

} // namespace tessavel
