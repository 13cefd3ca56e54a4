#pragma once

#include "search/findall.h"

#include <QDialog>

#include <functional>

class QLabel;
class QTableView;

namespace tessavel {

class Book;
class RecordSet;

// Every hit of the search text in context, in book order; Enter or a double-click on a row goes
// there. A window of its own beside the main one, filled again at each Find All.
class frmFindAll final : public QDialog
{
    Q_OBJECT
public:
    using GoTo = std::function<void(const FoundHit& hit, qsizetype length)>;
    frmFindAll(Book& book, GoTo goTo, QWidget* parent);

    // Lists the hits of a search text (as the find buttons use it) in the record set.
    void search(const RecordSet& records, const QString& searchText);

    FindAllModel* model() const { return m_model; }
    QLabel* lblSummary = nullptr;
    QTableView* tvwHits = nullptr;

private:
    Book& m_book;
    GoTo m_goTo;
    FindAllModel* m_model = nullptr;
};

} // namespace tessavel
