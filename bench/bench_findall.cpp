// Find All on the generated books: the time from the search text to the filled list, the
// engine's part (findAll) and the window's (the model filled, the list laid out and painted),
// and the memory the list of hits adds. Run offscreen:
//     QT_QPA_PLATFORM=offscreen build/bench_findall

#include "forms/frmFindAll.h"
#include "genbook.h"
#include "reader/book.h"
#include "reader/recordset.h"
#include "search/findall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tessavel;

namespace {

// Resident memory of this process in kB, from /proc (Linux).
long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int kRuns = 9;
    std::printf("%-6s %-10s %8s %9s %12s %12s %12s %10s\n", "book", "search", "hits", "sections",
                "findAll ms", "window ms", "min-max ms", "list kB");
    for (const bench::Shape shape : {bench::Shape::Short, bench::Shape::ShortTimes4}) {
        const QString path = dir.filePath(QString::fromLatin1(bench::shapeName(shape)) + ".mdb");
        QString why;
        if (!bench::writeShape(shape, path, &why)) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        auto book = Book::open(path);
        book->readAll();
        RecordSet records(book.get());
        records.refresh();
        book->bodyIndex();
        for (const char* word : {"bryony", "grace", " the ", "the", "e"}) {
            const QString search = QString::fromLatin1(word);
            std::vector<double> engine, window;
            FoundAll found;
            long addedKb = 0;
            for (int run = 0; run < kRuns; ++run) {
                const long before = residentKb();
                QElapsedTimer t;
                t.start();
                found = findAll(*book, records, search);
                engine.push_back(t.nsecsElapsed() / 1e6);
                if (run == 0)
                    addedKb = residentKb() - before;

                frmFindAll list(*book, {}, nullptr);
                list.resize(900, 500);
                list.show();
                QCoreApplication::processEvents();
                t.restart();
                list.search(records, search);
                list.tvwHits->viewport()->repaint(); // the rows on the screen, drawn
                window.push_back(t.nsecsElapsed() / 1e6);
            }
            const auto [lo, hi] = std::minmax_element(window.begin(), window.end());
            std::printf("%-6s %-10s %8zu %9d %12.2f %12.2f %5.1f-%-6.1f %10ld\n",
                        bench::shapeName(shape), qPrintable(QLatin1Char('"') + search + '"'),
                        found.hits.size(), found.sections, median(engine), median(window), *lo, *hi,
                        std::max(addedKb, long(found.hits.size() * sizeof(FoundHit) / 1024)));
        }
    }
    return 0;
}
