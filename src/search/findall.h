#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

namespace tessavel {

class Book;
class RecordSet;

// One occurrence of the search text: the book row and where it starts in the section's text.
// `at` is -1 for a section the find engine takes whose text holds no occurrence letter for
// letter (a letter that folds to two): it is still listed, as Next would still go there.
struct FoundHit
{
    int row = -1;
    qsizetype at = -1;
    bool operator==(const FoundHit&) const = default;
};

struct FoundAll
{
    std::vector<FoundHit> hits;
    int sections = 0;
};

// Every occurrence of a search text (as the find buttons use it: padded for Whole Word) in the
// records of the record set, in book order. The sections are exactly those the find buttons
// reach; inside a section every occurrence counts, overlapping ones too, as the page marks them.
FoundAll findAll(Book& book, const RecordSet& records, const QString& searchText);

// "3 hits in 2 sections".
QString findAllSummary(const FoundAll& found);

// About `width` characters of a text around one occurrence, line breaks shown as blanks and a
// cut marked with "...".
struct HitContext
{
    QString before;
    QString hit;
    QString after;
};
HitContext hitContext(const QString& text, qsizetype at, qsizetype length, int width = 60);

// The list of the Find All window: section, page and the words around each hit.
class FindAllModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        SectionColumn,
        PageColumn,
        TextColumn,
        ColumnCount
    };
    // The three parts of the text column, for a view that shows the hit in bold.
    enum Role
    {
        BeforeRole = Qt::UserRole + 1,
        HitRole,
        AfterRole
    };

    FindAllModel(Book& book, QObject* parent = nullptr);
    void setResult(FoundAll found, qsizetype searchLength);
    const FoundAll& result() const { return m_found; }
    FoundHit hitAt(int row) const { return m_found.hits[std::size_t(row)]; }
    qsizetype searchLength() const { return m_length; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    Book& m_book;
    FoundAll m_found;
    qsizetype m_length = 0;
};

} // namespace tessavel
