/*
 * Presents the rows read from a book as a flat Qt list that grows while reading goes on. The model
 * starts with the rows already read, and the book's handler reports later ones to rowsRead, which
 * announces them to the views. Input on a watched control goes through eventFilter, which asks the
 * book for the rest first.
 */
#include "reader/sectionlist.h"
#include "reader/book.h"

#include <QEvent>
#include <QPointer>

namespace tessavel {

SectionListModel::SectionListModel(Book* book, QObject* parent)
    : QAbstractListModel(parent), m_book(book), m_rows(book ? book->rowsRead() : 0)
{
    // The book may outlive the list or die before it (a window's members go before its
    // child widgets): the handler looks whether the list is still there.
    if (m_book)
        m_book->setRowsReadHandler([list = QPointer<SectionListModel>(this)](int first, int last) {
            if (list)
                list->rowsRead(first, last);
        });
}

SectionListModel::~SectionListModel() = default;

void SectionListModel::rowsRead(int first, int last)
{
    if (first < 0) { // read again from the start
        beginResetModel();
        m_rows = last + 1;
        endResetModel();
    } else if (last >= m_rows) {
        // Inserting starts at m_rows, not at first, so rows already listed are not added twice:
        // with 10 rows, a report of 8 to 14 inserts 10 to 14.
        beginInsertRows({}, m_rows, last);
        m_rows = last + 1;
        endInsertRows();
    }
    if (isComplete())
        Q_EMIT completed();
}

bool SectionListModel::isComplete() const
{
    // The book may be fully read before this list has been told of its last rows, so the counts
    // must agree too.
    return !m_book || (m_book->isFullyRead() && m_rows == m_book->rowsRead());
}

int SectionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant SectionListModel::data(const QModelIndex& index, int role) const
{
    if (!m_book || !index.isValid() || index.row() >= m_rows)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_book->roman(index.row());
    return {};
}

void SectionListModel::complete()
{
    if (m_book && !m_book->isFullyRead())
        m_book->readAll();
}

int SectionListModel::longestLabel() const
{
    return m_book ? m_book->longestRoman() : 0;
}

void SectionListModel::completeBeforeInput(QObject* control)
{
    control->installEventFilter(this);
}

bool SectionListModel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        complete();
        break;
    default:
        break;
    }
    // The base filter returns false, so the control still receives the event after the reading.
    return QAbstractListModel::eventFilter(watched, event);
}

} // namespace tessavel
