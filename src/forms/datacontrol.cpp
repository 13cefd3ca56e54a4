/*
 * Four arrow buttons around a caption move the position in a record set. Each button's click goes
 * through click(), which moves the records but leaves the caption alone; its text comes in through
 * setCaption. The control keeps only a reference, so the record set must outlive it.
 */
#include "forms/datacontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tessavel {

DataControl::DataControl(RecordSet& records, QWidget* parent) : QWidget(parent), m_records(records)
{
    // Builds one button and ties it to its direction; the lambda copies the direction, so it stays
    // valid after the constructor returns.
    auto make = [this](Qt::ArrowType arrow, const char* name, const QString& tip, Arrow which,
                       bool bar) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(arrow);
        b->setToolTip(tip);
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::TabFocus);
        if (bar)
            b->setText(QStringLiteral("|"));
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        return b;
    };
    m_first = make(Qt::LeftArrow, "datMainFirst", tr("First section"), Arrow::First, true);
    m_previous = make(Qt::LeftArrow, "datMainPrevious", tr("Previous section"), Arrow::Previous, false);
    m_next = make(Qt::RightArrow, "datMainNext", tr("Next section"), Arrow::Next, false);
    m_last = make(Qt::RightArrow, "datMainLast", tr("Last section"), Arrow::Last, true);
    m_caption = new QLabel(this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setFrameShape(QFrame::Panel);
    m_caption->setFrameShadow(QFrame::Sunken);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_first);
    row->addWidget(m_previous);
    // Only the caption has a stretch factor, so it takes the width the buttons leave.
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
    // With 10 records last is 9. Next at position 9 calls moveLast again instead of stepping past
    // the end, and Previous at 0 stays on the first in the same way. With no records last is -1.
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
    // The buttons are kept square and follow the height of the control: at 25 pixels each is 25 by
    // 25.
    const int side = height();
    for (QToolButton* b : {m_first, m_previous, m_next, m_last})
        b->setFixedSize(side, side);
    QWidget::resizeEvent(event);
}

} // namespace tessavel
