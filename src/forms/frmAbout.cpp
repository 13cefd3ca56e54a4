/*
 * Builds a small fixed dialog with a title, a short description and a Close button, all in the
 * constructor. A LeaveWatcher closes it when another of the program's own windows takes the focus,
 * and as the dialog's child it needs no deleting here.
 */
#include "forms/frmAbout.h"

#include "platform/colorvalue.h"
#include "platform/platform.h"
#include "widgets/controlfont.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/leavewatcher.h"
#include "widgets/placement.h"

#include <QLabel>
#include <QPushButton>

namespace tessavel {

frmAbout::frmAbout(const Platform& platform, QWidget* parent)
    : QDialog(parent, fixedDialogFlags(CloseBox::Shown))
{
    initFixedDialog(this, "frmAbout", QStringLiteral("About..."), 4800, 2400);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(fontOf(QStringLiteral("Times New Roman"), 15.75));
    QPalette p = title->palette();
    // Blue, because colorFromValue reads red from the lowest byte and blue from the third.
    p.setColor(QPalette::WindowText, colorFromValue(0x00FF0000));
    title->setPalette(p);
    placeTwips(title, 120, 240, 4560, 600);
    title->setText(kTitle + QStringLiteral(": ") + QStringLiteral("Study Tool"));
    auto* blurb = new QLabel(this);
    blurb->setAlignment(Qt::AlignCenter);
    blurb->setWordWrap(true);
    placeTwips(blurb, 120, 900, 4560, 600);
    blurb->setText(
        tr("Read, search and annotate the book, and prepare the readings for the Feast."));
    auto* cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Centred: 1800 + 1200 + 1800 makes up the dialog's width of 4800.
    placeTwips(cmdClose, 1800, 1650, 1200, 435);
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    // Esc closes it, as the cancel button does (QDialog's reject).
    new LeaveWatcher(this, [this] { close(); });
    // Comes after the dialog has its size, which the centring is worked out from.
    CenterForm(this, platform);
}

} // namespace tessavel
