/*
 * Shows the built-in help as HTML in a modeless window that a keyboard can read through. The
 * constructor loads the text from `helpHtml`, puts the caret at its start and ties two shortcuts
 * to `moveToHeading`, which moves that same caret. The window deletes itself when closed.
 */
#include "forms/frmHelp.h"

#include "platform/platform.h"
#include "widgets/appearance.h"
#include "widgets/placement.h"

#include <algorithm>

#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace tessavel {

frmHelp::frmHelp(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle + QStringLiteral(" Help"));
    setModal(false);
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    // Links are followed inside this box; none is handed to the system's browser.
    txtHelp->setOpenLinks(true);
    txtHelp->setOpenExternalLinks(false);
    // The windows' own small face is too small for reading at length.
    QFont reading = font();
    reading.setPointSizeF(10.5);
    txtHelp->setFont(reading);
    txtHelp->setHtml(helpHtml());
    // A caret that the arrows move, so that a screen reader reads the help line by line, and
    // Ctrl+Down and Ctrl+Up heading by heading.
    txtHelp->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    txtHelp->moveCursor(QTextCursor::Start);
    // `WidgetShortcut` limits both keys to the time when the text box itself has the focus.
    for (const bool forward : {true, false}) {
        auto* go = new QShortcut(forward ? QKeySequence(Qt::CTRL | Qt::Key_Down)
                                         : QKeySequence(Qt::CTRL | Qt::Key_Up),
                                 txtHelp, nullptr, nullptr, Qt::WidgetShortcut);
        connect(go, &QShortcut::activated, this, [this, forward] { moveToHeading(forward); });
    }
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // A button in a dialog is otherwise auto-default, and Enter in the text could then close the
    // window.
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
        // On a screen with 728 pixels free in height the window gets at most 655. The size must be
        // settled before the move, which centres by it.
        resize(std::min(width(), free.width() * 9 / 10),
               std::min(height(), free.height() * 9 / 10));
        move(free.center() - rect().center());
    }
    // Esc closes it, as QDialog's reject does.
}

// Searches from the block beside the caret's own, so a caret on a heading moves on to another.
// From body text, going back finds the heading above it. When none is left the caret stays put.
bool frmHelp::moveToHeading(bool forward)
{
    QTextBlock block = txtHelp->textCursor().block();
    for (block = forward ? block.next() : block.previous(); block.isValid();
         block = forward ? block.next() : block.previous()) {
        // Ordinary paragraphs have level 0; the HTML heading tags give 1 to 6.
        if (block.blockFormat().headingLevel() > 0) {
            QTextCursor at(block);
            txtHelp->setTextCursor(at);
            txtHelp->ensureCursorVisible();
            return true;
        }
    }
    return false;
}

QString frmHelp::helpHtml()
{
    // Must precede the open: a path starting with `:/` is found only among registered resources.
    // If the open fails, the help is simply blank.
    registerProgramResources();
    QFile f(QStringLiteral(":/help/help.html"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace tessavel
