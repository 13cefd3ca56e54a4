#pragma once

#include <QAbstractListModel>

namespace tessavel {

class Book;

// The section numbers of the open book, in book order, for the section list. It grows as the
// book is read; the moment the user reaches for the list it reads the rest, so the list the
// user scrolls, pages or jumps to the end of is always the whole book.
class SectionListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    SectionListModel(Book* book, QObject* parent);
    ~SectionListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Reads the rest of the book before a key, a click or the wheel reaches the control.
    void completeBeforeInput(QObject* control);
    // Reads the rest of the book now.
    void complete();
    // The length of the longest section number read so far, in characters at most.
    int longestLabel() const;
    bool isComplete() const;

Q_SIGNALS:
    // The last section of the book has come into the list.
    void completed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rowsRead(int first, int last);

    Book* m_book;
    int m_rows = 0;
};

} // namespace tessavel
