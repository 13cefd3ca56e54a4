#include "widgets/controlfont.h"

#include "widgets/appearance.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QWidget>

namespace tessavel {

QFont fontOf(const QString& family, double points)
{
    QFont f(family);
    f.setPointSizeF(points);
    return f;
}

QFont controlFont(double designPoints)
{
    // Liberation Sans (fonts-liberation2) at 7.5 points for the designs' 8.25: 10 pixels, 5.8
    // pixels to the average letter, as wide as the face the designs were measured in.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(designPoints * 7.5 / 8.25);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

namespace {

// A frame's caption standing on the frame's top line, as the designs draw it, rather than
// above the frame: the controls are placed from just below that line.
class FrameCaptionStyle final : public QProxyStyle
{
    static constexpr int kCaptionIndent = 6;

public:
    // On a style of the program's own kind: without one, Qt would put the desktop's default
    // style under it (another one under Windows), and the frames would differ from the rest.
    FrameCaptionStyle() : QProxyStyle(QStyleFactory::create(programStyleName())) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        QRect r = QProxyStyle::subControlRect(control, option, part, widget);
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box || box->text.isEmpty())
            return r;
        const QRect label = QProxyStyle::subControlRect(control, option, SC_GroupBoxLabel, widget);
        if (part == SC_GroupBoxFrame)
            r.setTop(label.center().y());
        else if (part == SC_GroupBoxLabel)
            r.translate(kCaptionIndent, 0);
        return r;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box || box->text.isEmpty() ||
            (box->subControls & SC_GroupBoxCheckBox)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(box->palette.color(QPalette::Mid));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        painter->restore();
        const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
        painter->fillRect(label.adjusted(-2, 0, 2, 0), box->palette.window());
        drawItemText(painter, label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                     box->palette, box->state & State_Enabled, box->text, QPalette::WindowText);
    }
};

// Gives the frames of a window their caption style once its controls are all made.
class FrameStyler final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            static QPointer<FrameCaptionStyle> style;
            if (!style) {
                style = new FrameCaptionStyle;
                style->setParent(qApp);
            }
            for (QGroupBox* box : static_cast<QWidget*>(watched)->findChildren<QGroupBox*>())
                if (box->style() != style)
                    box->setStyle(style);
        }
        return false;
    }
};

} // namespace

void useControlFont(QWidget* window)
{
    window->setFont(controlFont());
    window->installEventFilter(new FrameStyler(window));
}

} // namespace tessavel
