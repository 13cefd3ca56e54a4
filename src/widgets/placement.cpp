#include "widgets/placement.h"

#include "app/twips.h"
#include "platform/platform.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <QWindow>

namespace tessavel {

void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

void moveTwips(QWidget* w, int left, int top)
{
    w->move(px(left), px(top));
}

void resizeTwips(QWidget* w, int width, int height)
{
    w->resize(px(width), px(height));
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption, int left,
                        int top, int width, int height)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    placeTwips(b, left, top, width, height);
    return b;
}

namespace {

// The frame the window manager puts around a window: the form's own once it has one, else
// that of another framed window of the program (dialogs get the same title bar).
QMargins frameOf(const QWidget* form)
{
    if (const QWindow* own = form->windowHandle(); own && !own->frameMargins().isNull())
        return own->frameMargins();
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w != form && w->isVisible() && w->windowHandle() && w->windowType() != Qt::Popup &&
            !(w->windowFlags() & Qt::FramelessWindowHint) &&
            !w->windowHandle()->frameMargins().isNull())
            return w->windowHandle()->frameMargins();
    }
    return {};
}

void centerNow(QWidget* form, const Platform& platform)
{
    const QSize screen = platform.screenSizeTwips();
    const QMargins frame =
        (form->windowFlags() & Qt::FramelessWindowHint) ? QMargins() : frameOf(form);
    const QSize outer = form->size().grownBy(frame);
    const int left = (screen.width() - twips(outer.width())) / 2;
    const int top = (screen.height() - twips(outer.height())) / 2;
    moveTwips(form, left, top); // a window's position is that of its frame
}

// Centres the form again once it is framed, should its frame differ from the one assumed.
class RecenterWhenFramed final : public QObject
{
public:
    RecenterWhenFramed(QWidget* form, const Platform& platform, QMargins assumed)
        : QObject(form), m_form(form), m_platform(platform), m_assumed(assumed)
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Move && event->type() != QEvent::Show)
            return false;
        const QWindow* window = m_form->windowHandle();
        if (!window || window->frameMargins().isNull())
            return false;
        if (window->frameMargins() != m_assumed)
            centerNow(m_form, m_platform);
        deleteLater();
        m_form->removeEventFilter(this);
        return false;
    }

private:
    QWidget* m_form;
    const Platform& m_platform;
    QMargins m_assumed;
};

} // namespace

void CenterForm(QWidget* form, const Platform& platform)
{
    centerNow(form, platform);
    if (!form->isVisible() && !(form->windowFlags() & Qt::FramelessWindowHint))
        new RecenterWhenFramed(form, platform, frameOf(form));
}

} // namespace tessavel
