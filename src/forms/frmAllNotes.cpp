/*
 * Lists the notes of a book in a table that a typed text narrows down. Data runs from the book
 * through bookNotes() into the list model, then through a filter proxy to the view, so line
 * numbers in the view are the proxy's and rowAt() turns them back into book rows. reload() refills
 * the model when the dialog is built and whenever its window becomes active. Going to a note,
 * exporting and importing are handed to the caller's callbacks.
 */
#include "forms/frmAllNotes.h"

#include "app/twips.h"
#include "notes/notesfile.h"
#include "widgets/controlfont.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace tessavel {

// The book is held by reference and read again on every reload, so it must outlive the dialog.
// exportNotes and importNotes must be set, since calling an empty std::function throws; goTo may
// be left empty.
frmAllNotes::frmAllNotes(const Book& book, Actions actions, QWidget* parent)
    : QDialog(parent), m_book(book), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("frmAllNotes"));
    // Closing deletes the dialog, so it must be created with new, and a pointer to it is dead
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    useControlFont(this);
    setWindowTitle(QStringLiteral("All Notes"));
    resize(px(8400), px(5400));

    lblFilter = new QLabel(QStringLiteral("&Filter:"), this);
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setAccessibleName(QStringLiteral("Filter"));
    lblFilter->setBuddy(txtFilter);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));

    m_model = new NotesListModel(this);
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(m_model);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setFilterKeyColumn(-1); // the section, the page or the note
    m_filter->setFilterRole(NotesListModel::FilterRole);
    tvwNotes = new QTableView(this);
    tvwNotes->setObjectName(QStringLiteral("tvwNotes"));
    tvwNotes->setAccessibleName(QStringLiteral("Notes"));
    tvwNotes->setModel(m_filter);
    tvwNotes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvwNotes->setSelectionMode(QAbstractItemView::SingleSelection);
    tvwNotes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwNotes->setWordWrap(false);
    tvwNotes->setShowGrid(false);
    tvwNotes->verticalHeader()->hide();
    tvwNotes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tvwNotes->verticalHeader()->setDefaultSectionSize(tvwNotes->fontMetrics().height() + 4);
    tvwNotes->horizontalHeader()->setStretchLastSection(true);
    tvwNotes->setColumnWidth(NotesListModel::SectionColumn, px(900));
    tvwNotes->setColumnWidth(NotesListModel::PageColumn, px(700));

    cmdExport = new QPushButton(QStringLiteral("&Export Notes..."), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdImport = new QPushButton(QStringLiteral("&Import Notes..."), this);
    cmdImport->setObjectName(QStringLiteral("cmdImport"));
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Enter in the list goes to the note: no button takes it as the default.
    for (QPushButton* b : {cmdExport, cmdImport, cmdClose})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(lblFilter);
    top->addWidget(txtFilter, 1);
    top->addWidget(lblCount);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdImport);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tvwNotes);
    layout->addLayout(buttons);

    connect(txtFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The text is matched literally, so a typed "." or "*" stands for itself, and an empty box
        // shows all notes. The count is read from the filter and must follow it.
        m_filter->setFilterFixedString(text);
        updateCount();
    });
    connect(tvwNotes, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_actions.goTo)
            m_actions.goTo(rowAt(index.row()));
    });
    // The file dialogs and questions wait until the click is done with.
    connect(cmdExport, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { m_actions.exportNotes(); }); });
    connect(cmdImport, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { m_actions.importNotes(); }); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    reload();
}

void frmAllNotes::reload()
{
    const int current = tvwNotes->currentIndex().row();
    m_model->setNotes(bookNotes(m_book));
    updateCount();
    if (shownCount() > 0)
        tvwNotes->setCurrentIndex(m_filter->index(std::clamp(current, 0, shownCount() - 1), 0));
}

int frmAllNotes::shownCount() const
{
    return m_filter->rowCount();
}

int frmAllNotes::rowAt(int shownLine) const
{
    return m_model->entry(m_filter->mapToSource(m_filter->index(shownLine, 0)).row()).row;
}

void frmAllNotes::updateCount()
{
    // The noun follows the total, not the shown number: "12 notes", "3 of 12 notes", "0 of 1
    // note".
    const int all = m_model->rowCount();
    const int shown = shownCount();
    const QString noun = all == 1 ? QStringLiteral("note") : QStringLiteral("notes");
    lblCount->setText(shown == all ? QStringLiteral("%1 %2").arg(all).arg(noun)
                                   : QStringLiteral("%1 of %2 %3").arg(shown).arg(all).arg(noun));
}

void frmAllNotes::changeEvent(QEvent* event)
{
    // Activation changes arrive on losing the focus as well as on gaining it; isActiveWindow()
    // lets only the gain reload.
    QDialog::changeEvent(event);
    // Notes written in the main window meanwhile are listed when the user comes back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        reload();
}

} // namespace tessavel
