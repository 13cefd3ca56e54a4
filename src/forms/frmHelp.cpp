#include "forms/frmHelp.h"

#include "forms/appearance.h"
#include "forms/placement.h"

#include <algorithm>

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tessavel {

frmHelp::frmHelp(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tessavel Help"));
    setModal(false);
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setOpenLinks(true);
    txtHelp->setOpenExternalLinks(false);
    // The windows' own small face is too small for reading at length.
    QFont reading = font();
    reading.setPointSizeF(10.5);
    txtHelp->setFont(reading);
    txtHelp->setHtml(helpHtml());
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(txtHelp, 1);
    column->addLayout(buttons);
    // The design size, within the screen at any display scale, and centred on it.
    resizeTwips(this, 9600, 8400);
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        resize(std::min(width(), free.width() * 9 / 10),
               std::min(height(), free.height() * 9 / 10));
        move(free.center() - rect().center());
    }
    // Esc closes it, as QDialog's reject does.
}

QString frmHelp::helpHtml()
{
    registerProgramResources();
    QFile f(QStringLiteral(":/help/help.html"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace tessavel
