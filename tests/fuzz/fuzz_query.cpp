// The find and query engine with arbitrary section texts, terms and connectors, checked
// against a brute-force scan with Qt's own case-insensitive comparison.
//
// Input: section texts and terms separated by 0x01; the first byte holds the number of
// sections (1..8), further bytes choose AND (even) or OR (odd) for each term after the first.
#include "bookimport.h"
#include "reader/book.h"
#include "reader/recordset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace tessavel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static QTemporaryDir dir;
    const int sectionCount = 1 + data[0] % 8;
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\x01');
    if (parts.size() < sectionCount + 1)
        return 0;
    std::vector<bookimport::SourceSection> sections;
    for (int i = 0; i < sectionCount; ++i) {
        bookimport::SourceSection s;
        s.roman = QString::number(i + 1);
        s.page = i + 1;
        s.body = QString::fromUtf8(parts[i]);
        sections.push_back(s);
    }
    QStringList terms;
    for (qsizetype i = sectionCount; i < parts.size() && terms.size() < 7; ++i)
        terms << QString::fromUtf8(parts[i]);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("fuzz.mdb"));
    QFile::remove(path);
    if (!bookimport::writeBook(path, sections, nullptr))
        return 0;
    auto book = Book::open(path);
    if (!book)
        std::abort();

    // The query: OR-groups of ANDed terms, AND binding first.
    std::vector<std::vector<int>> groups(1);
    for (int t = 0; t < terms.size(); ++t) {
        const bool orHere = t > 0 && (data[std::min<std::size_t>(size - 1, std::size_t(t))] & 1);
        if (orHere)
            groups.emplace_back();
        groups.back().push_back(t);
    }
    std::vector<Condition> ors;
    for (const auto& g : groups) {
        std::vector<Condition> ands;
        for (int t : g)
            ands.push_back(Condition::bodyContains(terms[t]));
        ors.push_back(Condition::allOf(std::move(ands)));
    }
    RecordSet rs(book.get());
    rs.setRecordSource(RecordSource::where(Condition::anyOf(std::move(ors))));
    rs.refresh();
    std::vector<int> got;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        got.push_back(rs.currentRow());

    std::vector<int> expected;
    for (int r = 0; r < book->rowCount(); ++r) {
        const QString body = book->record(r).body();
        bool any = false;
        for (const auto& g : groups) {
            bool all = true;
            for (int t : g)
                all = all && body.contains(terms[t], Qt::CaseInsensitive);
            any = any || all;
        }
        if (any)
            expected.push_back(r);
    }
    if (got != expected)
        std::abort();

    // find next and find previous over the first term agree with the same scan
    const Condition first = Condition::bodyContains(terms[0]);
    RecordSet all(book.get());
    all.refresh();
    std::vector<int> forward;
    for (all.findFirst(first); !all.noMatch(); all.findNext(first))
        forward.push_back(all.currentRow());
    std::vector<int> scan;
    for (int r = 0; r < book->rowCount(); ++r)
        if (book->record(r).body().contains(terms[0], Qt::CaseInsensitive))
            scan.push_back(r);
    if (forward != scan)
        std::abort();
    std::vector<int> backward;
    for (all.findLast(first); !all.noMatch(); all.findPrevious(first))
        backward.insert(backward.begin(), all.currentRow());
    if (backward != scan)
        std::abort();
    return 0;
}
