/*
 * Holds the set-up shared by fixed-size dialogs, and the step that puts a window in front with the
 * activation.
 */
#include "widgets/dialogs.h"

#include "widgets/controlfont.h"
#include "widgets/placement.h"

#include <QDialog>

namespace tessavel {

Qt::WindowFlags fixedDialogFlags(CloseBox closeBox)
{
    // CustomizeWindowHint drops the default title bar buttons, so a close box appears only when
    // its flag is added below.
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeBox == CloseBox::Shown)
        flags |= Qt::WindowCloseButtonHint;
    return flags;
}

void initFixedDialog(QDialog* dialog, const char* name, const QString& caption, int widthTwips,
                     int heightTwips)
{
    dialog->setObjectName(QString::fromLatin1(name));
    useControlFont(dialog);
    // Closing frees the dialog, so it must be made with new, and a pointer kept to it should be a
    // QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(caption);
    resizeTwips(dialog, widthTwips, heightTwips);
    // Must follow the resize, as it freezes whatever size the dialog has by then.
    dialog->setFixedSize(dialog->size());
}

void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace tessavel
