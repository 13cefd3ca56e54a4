/*
 * Uses Qt's stack of override cursors, so nested instances unwind one by one.
 */
#include "widgets/waitcursor.h"

#include <QApplication>

namespace tessavel {

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace tessavel
