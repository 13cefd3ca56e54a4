/*
 * Paints section numbers and note marks beside the text of a page box, as a child widget lying in
 * that box's left margin. Painting and clicks both go through labels(), which works out the
 * visible lines afresh from the document, so the two agree and nothing about scrolling is stored.
 * Changes of sections, visibility, size or font go through relayout(), which sets the margin and
 * the strip's geometry together.
 */
#include "widgets/sectionmargin.h"

#include "widgets/controls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

namespace tessavel {

namespace {

constexpr int kPadding = 4;
constexpr int kMinimumDigits = 3;

} // namespace

SectionMargin::SectionMargin(TextBox& page, std::function<bool(int)> hasNote,
                             std::function<void(int)> clicked)
    : QWidget(&page), m_page(page), m_hasNote(std::move(hasNote)), m_clicked(std::move(clicked))
{
    setObjectName(QStringLiteral("sectionMargin"));
    setCursor(Qt::PointingHandCursor);
    // Not a stop of the Tab order and not read as a control of its own: the title bar and the
    // page say where the reader is.
    setFocusPolicy(Qt::NoFocus);
    // The page box emits this when its viewport scrolls or repaints, which moves the labels too.
    connect(&page, &QPlainTextEdit::updateRequest, this, [this] { update(); });
    page.installEventFilter(this);
    relayout();
}

void SectionMargin::setSections(std::vector<Section> sections)
{
    m_sections = std::move(sections);
    relayout();
    update();
}

void SectionMargin::setShown(bool shown)
{
    m_shown = shown;
    relayout();
}

// With digits 8 wide and a font height of 18, three digits take 4 * 3 + 8 * 3 + 18 / 3 = 42
// pixels; paintEvent() shares them out the same way.
int SectionMargin::widthFor() const
{
    qsizetype digits = kMinimumDigits;
    for (const Section& s : m_sections)
        digits = std::max(digits, s.number.size());
    const QFontMetrics fm(m_page.font());
    return kPadding * 3 + fm.horizontalAdvance(QLatin1Char('0')) * int(digits) + fm.height() / 3;
}

void SectionMargin::relayout()
{
    if (!m_shown) {
        hide();
        m_page.setLeftMargin(0);
        return;
    }
    const int width = widthFor();
    // Set before the viewport's geometry is read, as the strip is placed leftwards from the
    // viewport's edge.
    m_page.setLeftMargin(width);
    const QRect view = m_page.viewport()->geometry();
    setGeometry(view.left() - width, view.top(), width, view.height());
    setFont(m_page.font());
    show();
    update();
}

bool SectionMargin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_page &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        relayout();
    return QWidget::eventFilter(watched, event);
}

QList<SectionMargin::Label> SectionMargin::labels() const
{
    QList<Label> out;
    if (!m_shown)
        return out;
    const int viewHeight = m_page.viewport()->height();
    const qsizetype textSize = m_page.document()->characterCount();
    for (const Section& s : m_sections) {
        const qsizetype position = m_page.documentPosition(s.place.start);
        // characterCount() includes the final paragraph separator: "abc" counts 4, so 3 is the
        // last position a cursor can take.
        if (position >= textSize)
            continue;
        QTextCursor cursor(m_page.document());
        cursor.setPosition(int(position));
        const QRect line = m_page.cursorRect(cursor);
        // A line partly in view is kept, so a label's top can be negative.
        if (line.bottom() < 0 || line.top() > viewHeight)
            continue;
        out.append({s.number, s.place.row, line.top(), line.height(),
                    m_hasNote && m_hasNote(s.place.row)});
    }
    return out;
}

void SectionMargin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette pal = m_page.palette();
    p.fillRect(rect(), pal.color(QPalette::Base));
    QColor ink = pal.color(QPalette::Text);
    ink.setAlphaF(0.6f); // beside the text, quieter than it
    p.setPen(ink);
    p.setFont(m_page.font());
    const int mark = std::max(4, fontMetrics().height() / 3);
    for (const Label& l : labels()) {
        // The strip shares the viewport's top and height, so label coordinates need no conversion.
        const QRect box(kPadding, l.top, width() - kPadding * 3 - mark, l.height);
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, l.number);
        if (l.note) {
            p.save();
            p.setBrush(ink);
            p.setPen(Qt::NoPen);
            p.drawEllipse(
                QRect(width() - kPadding - mark, l.top + (l.height - mark) / 2, mark, mark));
            p.restore();
        }
    }
    // A hairline between the numbers and the text.
    p.drawLine(width() - 1, 0, width() - 1, height());
}

void SectionMargin::mousePressEvent(QMouseEvent* event)
{
    const int y = int(event->position().y());
    for (const Label& l : labels()) {
        // Half-open: top 20 and height 18 take y from 20 to 37. The x is not looked at, so the
        // note mark answers as well.
        if (y >= l.top && y < l.top + l.height) {
            if (m_clicked)
                m_clicked(l.row);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace tessavel
