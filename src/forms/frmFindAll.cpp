/*
 * Lists the hits of a search in a table and hands the chosen one to a callback. The constructor
 * builds the window once, and `search` replaces the model's contents each time it is called. The
 * model keeps the hits together with the length of their search text. The delegate reads each
 * row's text from it in three parts to paint it, and activating a row passes hit and length to
 * `m_goTo`.
 */
#include "forms/frmFindAll.h"

#include "app/twips.h"
#include "reader/recordset.h"
#include "widgets/controlfont.h"
#include "widgets/waitcursor.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace tessavel {

namespace {

// The text column: the words around the hit, the hit itself in bold.
class HitDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes: the style draws the cell's background and selection, then the three
    // parts are written over it from left to right.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Emptied so that the style does not draw text of its own beneath the parts.
        opt.text.clear();
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, view);
        const QRect r = option.rect.adjusted(4, 0, -4, 0);
        // The view uses one painter for many cells, so the pen and font set here must not leak
        // into the next.
        painter->save();
        painter->setPen(option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        QFont plain = option.font;
        QFont bold = plain;
        bold.setBold(true);
        int x = r.left();
        // The entries refer to `plain` and `bold` instead of copying them, so both fonts must
        // outlive the array.
        const struct
        {
            int role;
            const QFont& font;
        } parts[] = {{FindAllModel::BeforeRole, plain},
                     {FindAllModel::HitRole, bold},
                     {FindAllModel::AfterRole, plain}};
        for (const auto& part : parts) {
            const QString text = index.data(part.role).toString();
            painter->setFont(part.font);
            // Each part gets what is left of the cell. In a cell from 0 to 99 the text runs from 4
            // to 95; words 60 wide before the hit leave it 31, and a hit 40 wide ends the loop.
            // The clamp serves a column narrower than its margins, where the first part already
            // starts past the right edge.
            const QRect room(x, r.top(), std::max(r.right() - x, 0), r.height());
            painter->drawText(room, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
            x += QFontMetrics(part.font).horizontalAdvance(text);
            if (x >= r.right())
                break;
        }
        painter->restore();
    }
};

} // namespace

frmFindAll::frmFindAll(Book& book, GoTo goTo, QWidget* parent)
    : QDialog(parent), m_book(book), m_goTo(std::move(goTo))
{
    setObjectName(QStringLiteral("frmFindAll"));
    // Closing destroys the window, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    useControlFont(this);
    setWindowTitle(QStringLiteral("Find All"));
    resize(px(9000), px(5400));

    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    tvwHits = new QTableView(this);
    tvwHits->setObjectName(QStringLiteral("tvwHits"));
    tvwHits->setAccessibleName(QStringLiteral("Hits"));
    m_model = new FindAllModel(m_book, this);
    tvwHits->setModel(m_model);
    // The view does not take ownership of a delegate; the parent given here frees it.
    tvwHits->setItemDelegateForColumn(FindAllModel::TextColumn, new HitDelegate(tvwHits));
    tvwHits->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvwHits->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwHits->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwHits->setWordWrap(false);
    tvwHits->setShowGrid(false);
    tvwHits->verticalHeader()->hide();
    // Every row one line high, and no row measured: tens of thousands scroll at once.
    tvwHits->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tvwHits->verticalHeader()->setDefaultSectionSize(tvwHits->fontMetrics().height() + 4);
    tvwHits->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tvwHits->horizontalHeader()->setStretchLastSection(true);
    tvwHits->setColumnWidth(FindAllModel::SectionColumn, px(900));
    tvwHits->setColumnWidth(FindAllModel::PageColumn, px(700));
    lblSummary->setBuddy(tvwHits);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(tvwHits);

    // The length comes from the model, so it fits the hits listed even if the user has typed
    // another search text since. An empty callback is allowed.
    connect(tvwHits, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_goTo)
            m_goTo(m_model->hitAt(index.row()), m_model->searchLength());
    });
}

void frmFindAll::search(const RecordSet& records, const QString& searchText)
{
    const WaitCursor wait;
    // Hits and length are replaced together, and before the summary, which is made from the
    // model's new result.
    m_model->setResult(findAll(m_book, records, searchText), searchText.size());
    lblSummary->setText(findAllSummary(m_model->result()));
    tvwHits->setAccessibleDescription(lblSummary->text());
    // Makes the first hit current, so that Enter works at once; with no hits there is no row to
    // choose.
    if (m_model->rowCount() > 0)
        tvwHits->setCurrentIndex(m_model->index(0, 0));
    tvwHits->setFocus();
}

} // namespace tessavel
