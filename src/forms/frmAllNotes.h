#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace tessavel {

class Book;
class NotesListModel;

// Every section that has a note, in book order, with a filter; Enter or a double-click goes
// there. Export and import are the main window's: it holds the note being typed.
class frmAllNotes final : public QDialog
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<void(int row)> goTo;
        std::function<void()> exportNotes;
        std::function<void()> importNotes;
    };
    frmAllNotes(const Book& book, Actions actions, QWidget* parent);

    // Reads the notes of the book again.
    void reload();
    int shownCount() const;
    // The book row of a shown line.
    int rowAt(int shownLine) const;

    QLabel* lblFilter = nullptr;
    QLineEdit* txtFilter = nullptr;
    QLabel* lblCount = nullptr;
    QTableView* tvwNotes = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateCount();

    const Book& m_book;
    Actions m_actions;
    NotesListModel* m_model = nullptr;
    QSortFilterProxyModel* m_filter = nullptr;
};

} // namespace tessavel
