/*
 * Converts between QColor and an integer with red in the low byte, then green, then blue: 255 is
 * pure red.
 */
#include "platform/colorvalue.h"

namespace tessavel {

QColor colorFromValue(qint32 value)
{
    const auto v = quint32(value);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

qint32 valueFromColor(const QColor& c)
{
    return qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

} // namespace tessavel
