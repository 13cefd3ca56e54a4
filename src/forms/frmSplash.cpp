/*
 * Builds a frameless top-level window entirely in its constructor: a white panel inset in the
 * window, a title centred on that panel, and the window's placing once its size is set.
 */
#include "forms/frmSplash.h"

#include "platform/colorvalue.h"
#include "platform/platform.h"
#include "widgets/controlfont.h"
#include "widgets/controls.h"
#include "widgets/placement.h"

#include <QFrame>
#include <QLabel>

namespace tessavel {

frmSplash::frmSplash(const Platform& platform)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    useControlFont(this);
    resizeTwips(this, 4635, 1815);
    auto* picture = new QFrame(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    // A plain child widget does not paint its own background, so without this the white set in the
    // palette below would not show.
    picture->setAutoFillBackground(true);
    QPalette pal = picture->palette();
    pal.setColor(QPalette::Window, Qt::white);
    picture->setPalette(pal);
    placeTwips(picture, 105, 105, 4425, 1590);
    auto* title = new QLabel(picture);
    title->setObjectName(QStringLiteral("lblTitle"));
    placeTwips(title, 105, 525, 4215, 960);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(controlFont(18));
    QPalette tp = title->palette();
    tp.setColor(QPalette::WindowText, colorFromValue(0x008080FF));
    title->setPalette(tp);
    title->setText(kTitle);
    CenterForm(this, platform);
}

} // namespace tessavel
