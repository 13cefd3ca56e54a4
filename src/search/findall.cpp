/*
 * Gathers the occurrences of a search text over the book and presents them as a table model. The
 * condition engine first flags the sections, then a plain string search places the hits inside
 * each flagged section. The model keeps just the row and offset of a hit and reads the section's
 * text again from the book whenever a cell asks for it. The search length handed to setResult must
 * therefore belong to the same search as the hits.
 */
#include "search/findall.h"

#include "app/listcolumns.h"
#include "reader/book.h"
#include "reader/recordset.h"
#include "search/find.h"

namespace tessavel {

FoundAll findAll(Book& book, const RecordSet& records, const QString& searchText)
{
    FoundAll found;
    if (isBlankSearch(searchText))
        return found;
    // The find buttons' own test of each section, over the whole book at once.
    const std::vector<char> holds = book.evaluate(Condition::bodyContains(searchText));
    // With a table as the record source each flagged row counts; otherwise the row must also be
    // among the records.
    const bool whole = records.recordSource().isTable();
    for (int row = 0; row < int(holds.size()); ++row) {
        if (!holds[std::size_t(row)] || (!whole && !records.containsRow(row)))
            continue;
        ++found.sections;
        const QString body = book.body(row);
        const std::size_t before = found.hits.size();
        // Going on from at + 1 instead of past the hit keeps overlapping ones: "aa" in "aaaa" is
        // found at 0, 1 and 2.
        for (qsizetype at = body.indexOf(searchText, 0, Qt::CaseInsensitive); at >= 0;
             at = body.indexOf(searchText, at + 1, Qt::CaseInsensitive))
            found.hits.push_back({row, at});
        // The placeholder keeps the section in the list, and it counts as one hit in the summary.
        if (found.hits.size() == before)
            found.hits.push_back({row, -1});
    }
    return found;
}

QString findAllSummary(const FoundAll& found)
{
    const auto hits = qsizetype(found.hits.size());
    return QStringLiteral("%1 %2 in %3 %4")
        .arg(hits)
        .arg(hits == 1 ? QStringLiteral("hit") : QStringLiteral("hits"))
        .arg(found.sections)
        .arg(found.sections == 1 ? QStringLiteral("section") : QStringLiteral("sections"));
}

namespace {

// Replaces one character by one, so lengths stay as they were; a CR LF becomes two blanks.
QString flattened(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

// The hit is taken out of the width first, and up to two fifths of what remains goes before it.
// With width 60, length 10 and a hit at 100 in a long text, 20 characters come before and 30
// after. A hit at 5 has only 5 before it, so 45 may follow.
HitContext hitContext(const QString& text, qsizetype at, qsizetype length, int width)
{
    HitContext c;
    // A hit without a position shows the opening of the text, with nothing marked as the hit.
    if (at < 0) {
        at = 0;
        length = 0;
    }
    length = std::min(length, text.size() - at);
    const qsizetype room = std::max<qsizetype>(width - length, 0);
    const qsizetype lead = std::min<qsizetype>(at, room * 2 / 5);
    const qsizetype trail = std::min<qsizetype>(text.size() - at - length, room - lead);
    c.before = flattened(text.mid(at - lead, lead));
    if (at - lead > 0)
        c.before.prepend(QStringLiteral("..."));
    c.hit = flattened(text.mid(at, length));
    c.after = flattened(text.mid(at + length, trail));
    if (at + length + trail < text.size())
        c.after.append(QStringLiteral("..."));
    return c;
}

FindAllModel::FindAllModel(Book& book, QObject* parent) : QAbstractTableModel(parent), m_book(book)
{
}

// Hits and length change inside one model reset, so a view does not pair new hits with the old
// length.
void FindAllModel::setResult(FoundAll found, qsizetype searchLength)
{
    beginResetModel();
    m_found = std::move(found);
    m_length = searchLength;
    endResetModel();
}

int FindAllModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_found.hits.size());
}

int FindAllModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FindAllModel::data(const QModelIndex& index, int role) const
{
    // hitAt does not check its row, so it is checked here first.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FoundHit hit = hitAt(index.row());
    switch (index.column()) {
    case SectionColumn:
        return role == Qt::DisplayRole ? QVariant(m_book.roman(hit.row)) : QVariant();
    case PageColumn: {
        if (role != Qt::DisplayRole)
            return {};
        const std::optional<qint64> page = m_book.page(hit.row);
        return page ? QVariant(QString::number(*page)) : QVariant(QString());
    }
    case TextColumn: {
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role < BeforeRole)
            return {};
        // Made when shown: only the rows on the screen are ever read.
        const HitContext c = hitContext(m_book.body(hit.row), hit.at, m_length);
        switch (role) {
        case BeforeRole:
            return c.before;
        case HitRole:
            return c.hit;
        case AfterRole:
            return c.after;
        default:
            return c.before + c.hit + c.after;
        }
    }
    default:
        return {};
    }
}

QVariant FindAllModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions{QStringLiteral("Section"), QStringLiteral("Page"),
                                      QStringLiteral("Text")};
    return columnCaption(captions, section, orientation, role);
}

} // namespace tessavel
