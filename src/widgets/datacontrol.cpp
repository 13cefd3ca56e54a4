#include "widgets/datacontrol.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tessavel {

DataControl::DataControl(RecordSet& records, QWidget* parent) : QWidget(parent), m_records(records)
{
    auto make = [this](const QString& glyph, const char* name, const QString& tip, Arrow which) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(glyph);
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        return b;
    };
    m_first = make(QStringLiteral("|\u25C0"), "datMainFirst", tr("First section"), Arrow::First);
    m_previous =
        make(QStringLiteral("\u25C0"), "datMainPrevious", tr("Previous section"), Arrow::Previous);
    m_next = make(QStringLiteral("\u25B6"), "datMainNext", tr("Next section"), Arrow::Next);
    m_last = make(QStringLiteral("\u25B6|"), "datMainLast", tr("Last section"), Arrow::Last);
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
    for (QToolButton* b : {m_first, m_last})
        b->setFixedSize(side + side / 3, side);
    QWidget::resizeEvent(event);
}

} // namespace tessavel
