#pragma once

#include "platform/platform.h"

#include <QColor>

namespace tessavel {

// Colour values (colorValue) as in the settings and the colour dialog's answer. Inline, so that
// the widget toolkit takes them without the platform's library.
inline QColor colorFromValue(qint32 value)
{
    return QColor(colorChannel(value, 0), colorChannel(value, 1), colorChannel(value, 2));
}

inline qint32 valueFromColor(const QColor& c)
{
    return colorValue(c.red(), c.green(), c.blue());
}

} // namespace tessavel
