/*
 * Lays out four arrow buttons around a caption and turns their clicks into moves of a record set.
 * The arrow value given to a button decides both the shape it paints and the move click() makes.
 * The record set is held by reference, so it must outlive the control. A move does not touch the
 * caption; that changes only through setCaption(). Button sizes follow the control's height and
 * are set again at each resize.
 */
#include "widgets/datacontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace tessavel {

namespace {

// The arrows are drawn, not written: the control face has no arrow glyphs, and looking for a
// face that has them sorts every installed font at start.
class ArrowButton final : public QToolButton
{
public:
    ArrowButton(DataControl::Arrow arrow, QWidget* parent) : QToolButton(parent), m_arrow(arrow) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event); // the button itself: raised, pressed, focused
        using Arrow = DataControl::Arrow;
        const bool left = m_arrow == Arrow::First || m_arrow == Arrow::Previous;
        const bool bar = m_arrow == Arrow::First || m_arrow == Arrow::Last;
        // All measures follow the button's height. For a First button 26 wide and 20 high, h is 8,
        // w is 6.4 and the bar 1.5 (8 / 6 is under the minimum); with the gap the total is 8.9 and
        // x is 8.55, which centres triangle and bar as one shape.
        const qreal h = std::max(5.0, height() * 0.4);
        const qreal w = h * 0.8;
        const qreal barWidth = std::max(1.5, h / 6);
        const qreal gap = bar ? 1.0 : 0.0;
        const qreal total = w + (bar ? barWidth + gap : 0.0);
        const qreal x = (width() - total) / 2;
        const qreal top = (height() - h) / 2;
        const qreal middle = height() / 2.0;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The Active group is named outright, so an enabled arrow keeps its colour while its
        // window is inactive.
        p.setBrush(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::ButtonText));
        // On First the bar comes before the triangle, which starts at 8.55 + 2.5 = 11.05 in the
        // example above. For arrows to the right this is the flat side's x.
        const qreal tip = left ? x + (bar ? barWidth + gap : 0.0) : x;
        if (left) {
            const QPointF triangle[] = {{tip, middle}, {tip + w, top}, {tip + w, top + h}};
            p.drawPolygon(triangle, 3);
            if (bar)
                p.drawRect(QRectF(x, top, barWidth, h));
        } else {
            const QPointF triangle[] = {{tip, top}, {tip, top + h}, {tip + w, middle}};
            p.drawPolygon(triangle, 3);
            if (bar)
                p.drawRect(QRectF(x + w + gap, top, barWidth, h));
        }
    }

private:
    DataControl::Arrow m_arrow;
};

} // namespace

DataControl::DataControl(RecordSet& records, QWidget* parent) : QWidget(parent), m_records(records)
{
    auto make = [this](const char* name, const QString& tip, Arrow which) {
        QToolButton* b = new ArrowButton(which, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        // Reached by Tab only: a mouse click moves the record and leaves the focus where it was.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        return b;
    };
    m_first = make("datMainFirst", tr("First section"), Arrow::First);
    m_previous = make("datMainPrevious", tr("Previous section"), Arrow::Previous);
    m_next = make("datMainNext", tr("Next section"), Arrow::Next);
    m_last = make("datMainLast", tr("Last section"), Arrow::Last);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Sunken);
    QFont small = m_caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_caption->setFont(small);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_first);
    row->addWidget(m_previous);
    row->addWidget(m_caption, 1);
    row->addWidget(m_next);
    row->addWidget(m_last);
}

void DataControl::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString DataControl::caption() const
{
    return m_caption->text();
}

void DataControl::click(Arrow arrow)
{
    // With five records this is 4, and Next at position 4 calls moveLast() instead of moveNext().
    // With no records it is -1, so Next at position -1 or above also takes the moveLast() branch.
    const int last = m_records.recordCount() - 1;
    switch (arrow) {
    case Arrow::First:
        m_records.moveFirst();
        break;
    case Arrow::Previous:
        if (m_records.position() <= 0)
            m_records.moveFirst();
        else
            m_records.movePrevious();
        break;
    case Arrow::Next:
        if (m_records.position() >= last)
            m_records.moveLast();
        else
            m_records.moveNext();
        break;
    case Arrow::Last:
        m_records.moveLast();
        break;
    }
}

void DataControl::resizeEvent(QResizeEvent* event)
{
    const int side = height();
    for (QToolButton* b : {m_previous, m_next})
        b->setFixedSize(side, side);
    // A third wider, for the bar beside the triangle: 32 against 24 at a height of 24.
    for (QToolButton* b : {m_first, m_last})
        b->setFixedSize(side + side / 3, side);
    QWidget::resizeEvent(event);
}

} // namespace tessavel
