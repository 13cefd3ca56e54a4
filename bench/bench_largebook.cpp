// bench_largebook BOOK [ROUNDS]: on a large book (e.g. `tessavel-genbook 1M big.mdb`), the two
// things that grow with the book and are felt at once: opening the section list, and a find
// made while the book is still being read. Run it on a display (xvfb-run -a) or offscreen.
//
//   find.read-past-hit   the reading has passed the hit (the rare word at 10 %): answered from
//                        the rows read
//   find.hit-ahead       only the first rows are read: the find reads on as far as its hit
//   find.whole-book      the same find on a book read to the end
//   sqlite.to-hit        what no reading on one thread can beat for find.hit-ahead: SQLite
//                        stepping through the rowid and text of every row from the first rows
//                        to the hit, and nothing done with them
//   list.open            showPopup of "To Section..." on the whole book, then hidePopup (the
//                        first opening is the max)
//   list.open.plain      the same on a plain QComboBox with uniform rows, for comparison
//
// First it reads the whole book and tells what the engine holds its text in, as PSS grows.
//
// Each figure is the median of ROUNDS (default 11), with the min and max.

#include "genbook.h"
#include "reader/book.h"
#include "reader/recordset.h"
#include "reader/sectionlist.h"
#include "widgets/sectionbox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <sqlite3.h>
#include <vector>

using namespace tessavel;

namespace {

void report(const char* name, std::vector<double> ms, const char* note)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-18s median %8.2f ms  [%.2f - %.2f]  %s\n", name, ms[ms.size() / 2], ms.front(),
                ms.back(), note);
}

// Times a find of the rare word at 10 % from the first section, on a book opened afresh and
// prepared by `prepare`.
std::vector<double> timeFind(const QString& path, int rounds,
                             const std::function<void(Book&)>& prepare, int* hitRow, int* rowsRead)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        auto book = Book::open(path);
        book->pauseBackgroundRead();
        prepare(*book);
        RecordSet rs(book.get());
        rs.refresh();
        QElapsedTimer t;
        t.start();
        rs.findFirst(Condition::bodyContains(QString::fromLatin1(bench::kRareWords[0].word)));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        *hitRow = rs.currentRow();
        *rowsRead = book->rowsRead();
    }
    return ms;
}

// The process's proportional memory in kB, where the system tells it (0 elsewhere).
long pssKb()
{
    QFile f(QStringLiteral("/proc/self/smaps_rollup"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLong();
    return 0;
}

// SQLite alone from the row after `first` to `last`: its rowid and text read, nothing kept.
std::vector<double> timeSqliteScan(const QByteArray& path, int rounds, qint64 first, qint64 last)
{
    std::vector<double> ms;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return ms;
    for (int i = 0; i < rounds; ++i) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT rowid, body FROM tblMain WHERE rowid > ?1 AND rowid <= ?2",
                           -1, &st, nullptr);
        sqlite3_bind_int64(st, 1, first);
        sqlite3_bind_int64(st, 2, last);
        QElapsedTimer t;
        t.start();
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            bytes += sqlite3_column_int64(st, 0) & 1;
            bytes += sqlite3_column_bytes(st, 1) + (sqlite3_column_text(st, 1) != nullptr);
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        sqlite3_finalize(st);
        if (bytes == 0)
            std::fprintf(stderr, "bench_largebook: no rows between %lld and %lld\n",
                         (long long)first, (long long)last);
    }
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_largebook BOOK [ROUNDS]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    auto whole = Book::open(path);
    if (!whole) {
        std::fprintf(stderr, "bench_largebook: cannot open %s\n", argv[1]);
        return 1;
    }
    const long pssOpened = pssKb();
    QElapsedTimer t;
    t.start();
    whole->readAll();
    const double readMs = double(t.nsecsElapsed()) / 1e6;
    const int rows = whole->rowCount();
    std::printf("book %s: %d sections, %zu bytes of folded text, read to the end in %.0f ms\n",
                argv[1], rows, whole->bodyIndex().bytes(), readMs);
    if (pssOpened > 0) {
        qint64 text = 0;
        for (int r = 0; r < rows; ++r)
            text += whole->bodyUtf8(r).size();
        std::printf("the engine holds the text read after opening in %.3f bytes a byte (PSS "
                    "%ld kB more, %lld bytes of text)\n",
                    double(pssKb() - pssOpened) * 1024 / double(text), pssKb() - pssOpened,
                    (long long)text);
    }

    int hit = -1;
    int read = 0;
    char note[160];
    auto past = timeFind(
        path, rounds, [rows](Book& b) { b.hasRow(rows / 5); }, &hit, &read);
    std::snprintf(note, sizeof note, "hit in row %d, %d rows read before and after", hit, read);
    report("find.read-past-hit", past, note);
    auto ahead = timeFind(
        path, rounds, [](Book&) {}, &hit, &read);
    std::snprintf(note, sizeof note, "hit in row %d, %d rows read after", hit, read);
    report("find.hit-ahead", ahead, note);
    {
        auto opened = Book::open(path);
        opened->pauseBackgroundRead();
        const qint64 first = opened->rowid(opened->rowsRead() - 1);
        const qint64 last = whole->rowid(hit);
        std::snprintf(note, sizeof note, "rowids %lld to %lld", (long long)first + 1,
                      (long long)last);
        report("sqlite.to-hit", timeSqliteScan(path.toUtf8(), rounds, first, last), note);
    }
    auto onWhole = timeFind(
        path, rounds, [](Book& b) { b.readAll(); }, &hit, &read);
    report("find.whole-book", onWhole, "");

    // As in the program: the list is laid out from the event loop once the book is read.
    SectionBox box(nullptr);
    auto* model = new SectionListModel(whole.get(), &box);
    box.setSections(model);
    box.resize(80, 24);
    box.show();
    t.start();
    QApplication::processEvents();
    std::printf("list laid out from the event loop: %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    std::vector<double> open;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        box.showPopup();
        open.push_back(double(t.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
        box.hidePopup();
        QApplication::processEvents();
    }
    std::snprintf(note, sizeof note, "%d entries, the list %d px wide", model->rowCount(),
                  box.view()->width());
    report("list.open", open, note);

    // The list as a plain combo box of the program's style shows it (uniform rows, sized to
    // its place), for comparison: its popup measures and places every entry as it opens.
    QComboBox plain;
    plain.setModel(new SectionListModel(whole.get(), &plain));
    plain.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (auto* list = qobject_cast<QListView*>(plain.view()))
        list->setUniformItemSizes(true);
    plain.resize(80, 24);
    plain.show();
    QApplication::processEvents();
    std::vector<double> plainOpen;
    for (int i = 0; i < std::min(rounds, 3); ++i) {
        t.start();
        plain.showPopup();
        plainOpen.push_back(double(t.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
        plain.hidePopup();
        QApplication::processEvents();
    }
    report("list.open.plain", plainOpen, "a plain QComboBox, at most 3 rounds");
    return 0;
}
