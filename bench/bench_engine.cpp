// The book engine against the limit of the machine: every operation runs beside a baseline
// that does the least work giving the same answer (memmem over one case-folded copy of the
// text, a plain SQLite read, appends straight from memory), on the shipped book and on
// generated books of three shapes. The summary at the end gives medians, min-max over the
// repetitions and each operation's ratio to its baseline.

#include "genbook.h"
#include "reader/book.h"
#include "reader/page.h"
#include "reader/recordset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace tessavel;

namespace {

constexpr int kChainSteps = 20;
constexpr int kPageSections = 10;
constexpr int kHeaderEntries = 500;
constexpr int kHeaderChars = 70;

// One book under test, with its baseline copy of the text: every body case-folded, in
// table order, each followed by a NUL so a hit never spans two sections.
struct Subject
{
    std::string name;
    QString path;
    std::unique_ptr<Book> book;
    std::unique_ptr<RecordSet> records;
    std::string folded;
    QString rare;
    QString common;
    std::vector<QString> terms;
};

std::vector<std::unique_ptr<Subject>> gSubjects;

std::string foldedCopy(const Book& book)
{
    std::string out;
    for (int r = 0; r < book.rowCount(); ++r) {
        out += book.record(r).body().toCaseFolded().toStdString();
        out.push_back('\0');
    }
    return out;
}

std::size_t occurrences(const std::string& text, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + 1))
        ++n;
    return n;
}

// The word found exactly once in the whole text (also as part of another word) that lies
// furthest into the book: a find of it from the first section reads nearly everything.
QString lastUniqueWord(const std::string& folded)
{
    std::map<std::string, std::pair<int, std::size_t>> words; // count, last offset
    std::size_t i = 0;
    while (i < folded.size()) {
        while (i < folded.size() && !(folded[i] >= 'a' && folded[i] <= 'z'))
            ++i;
        const std::size_t start = i;
        while (i < folded.size() && folded[i] >= 'a' && folded[i] <= 'z')
            ++i;
        if (i - start >= 5) {
            auto& w = words[folded.substr(start, i - start)];
            ++w.first;
            w.second = start;
        }
    }
    std::string best;
    std::size_t bestAt = 0;
    for (const auto& [word, info] : words)
        if (info.first == 1 && info.second >= bestAt && occurrences(folded, word) == 1)
            best = word, bestAt = info.second;
    return QString::fromStdString(best);
}

// --- the baselines -------------------------------------------------------------------------

const char* forwardHit(const std::string& text, std::size_t from, const std::string& needle)
{
    if (from >= text.size())
        return nullptr;
    return static_cast<const char*>(
        ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size()));
}

// The last hit that starts before `end`.
const char* backwardHit(const std::string& text, std::size_t end, const std::string& needle)
{
    const std::size_t m = needle.size();
    if (end + m > text.size())
        end = text.size() - m + 1;
    const char* p = text.data() + end;
    while (p > text.data()) {
        p = static_cast<const char*>(
            ::memrchr(text.data(), needle[0], std::size_t(p - text.data())));
        if (!p)
            return nullptr;
        if (std::memcmp(p, needle.data(), m) == 0)
            return p;
    }
    return nullptr;
}

// Offset just past the section that holds the byte at `at`.
std::size_t nextSection(const std::string& text, const char* at)
{
    const void* nul = ::memchr(at, '\0', std::size_t(text.data() + text.size() - at));
    return nul ? std::size_t(static_cast<const char*>(nul) - text.data()) + 1 : text.size();
}

// Offset of the NUL that ends the section before the one that holds `at` (0 at the first).
std::size_t sectionStart(const std::string& text, const char* at)
{
    const void* nul = ::memrchr(text.data(), '\0', std::size_t(at - text.data()));
    return nul ? std::size_t(static_cast<const char*>(nul) - text.data()) : 0;
}

// How many sections hold the needle: one scan of the whole text.
int sectionsHolding(const std::string& text, const std::string& needle)
{
    int n = 0;
    std::size_t from = 0;
    while (const char* hit = forwardHit(text, from, needle)) {
        ++n;
        from = nextSection(text, hit);
    }
    return n;
}

int rowOfOffset(const std::string& text, const char* at)
{
    return int(std::count(text.data(), at, '\0'));
}

std::string foldedUtf8(const QString& s)
{
    return s.toCaseFolded().toStdString();
}

Condition queryOf(const Subject& s, bool all)
{
    std::vector<Condition> parts;
    for (const QString& t : s.terms)
        parts.push_back(Condition::bodyContains(t));
    return all ? Condition::allOf(std::move(parts)) : Condition::anyOf(std::move(parts));
}

void useTable(RecordSet& rs)
{
    if (!rs.recordSource().isTable()) {
        rs.setRecordSource(RecordSource::table());
        rs.refresh();
    }
}

// --- the operations ------------------------------------------------------------------------

// The whole book read, as the program has it once the reading after the first page is done.
void openBook(benchmark::State& state, Subject* s)
{
    for (auto _ : state) {
        auto book = Book::open(s->path);
        auto rs = std::make_unique<RecordSet>(book.get());
        rs->refresh();
        book->readAll();
        benchmark::DoNotOptimize(rs->current());
        // Closing is not part of opening (and the program closes once, at its end).
        state.PauseTiming();
        rs.reset();
        book.reset();
        state.ResumeTiming();
    }
}

// What stands before the first page: from the file to the first record current.
void openFirstPage(benchmark::State& state, Subject* s)
{
    for (auto _ : state) {
        auto book = Book::open(s->path);
        auto rs = std::make_unique<RecordSet>(book.get());
        rs->refresh();
        benchmark::DoNotOptimize(rs->current());
        state.PauseTiming();
        rs.reset();
        book.reset();
        state.ResumeTiming();
    }
}

void openBase(benchmark::State& state, Subject* s)
{
    const QByteArray path = QFile::encodeName(s->path);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT ID, body, note, roman, page FROM tblMain", -1, &st, nullptr);
        std::size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
            bytes += std::size_t(sqlite3_column_bytes(st, 1));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
}

// The first find of a session, on a book opened and read to the end (as the event loop does
// after the first page): the folded copy grows with the reading, so nothing is left to build.
void findFirstTime(benchmark::State& state, Subject* s)
{
    const Condition c = Condition::bodyContains(s->rare);
    for (auto _ : state) {
        state.PauseTiming();
        auto book = Book::open(s->path);
        auto rs = std::make_unique<RecordSet>(book.get());
        rs->refresh();
        book->readAll();
        state.ResumeTiming();
        rs->findNext(c);
        benchmark::DoNotOptimize(rs->position());
        state.PauseTiming();
        rs.reset();
        book.reset();
        state.ResumeTiming();
    }
}

// The same find over a folded copy that is ready: the ratio is what building it costs.
void findFirstTimeBase(benchmark::State& state, Subject* s)
{
    const std::string needle = foldedUtf8(s->rare);
    for (auto _ : state)
        benchmark::DoNotOptimize(forwardHit(s->folded, 0, needle));
}

void findRare(benchmark::State& state, Subject* s)
{
    RecordSet& rs = *s->records;
    useTable(rs);
    const Condition c = Condition::bodyContains(s->rare);
    for (auto _ : state) {
        rs.moveFirst();
        rs.findNext(c);
        benchmark::DoNotOptimize(rs.position());
    }
}

void findRareBase(benchmark::State& state, Subject* s)
{
    const std::string needle = foldedUtf8(s->rare);
    for (auto _ : state)
        benchmark::DoNotOptimize(forwardHit(s->folded, 0, needle));
}

// First, next twenty times, last, previous twenty times.
void findChain(benchmark::State& state, Subject* s)
{
    RecordSet& rs = *s->records;
    useTable(rs);
    const Condition c = Condition::bodyContains(s->common);
    for (auto _ : state) {
        rs.findFirst(c);
        for (int i = 0; i < kChainSteps; ++i)
            rs.findNext(c);
        rs.findLast(c);
        for (int i = 0; i < kChainSteps; ++i)
            rs.findPrevious(c);
        benchmark::DoNotOptimize(rs.position());
    }
}

void findChainBase(benchmark::State& state, Subject* s)
{
    const std::string needle = foldedUtf8(s->common);
    const std::string& text = s->folded;
    for (auto _ : state) {
        std::size_t from = 0;
        for (int i = 0; i <= kChainSteps; ++i) {
            const char* hit = forwardHit(text, from, needle);
            if (!hit)
                break;
            from = nextSection(text, hit);
        }
        // memmem is declared pure: an unused result would let the compiler drop the scans.
        benchmark::DoNotOptimize(from);
        std::size_t end = text.size();
        for (int i = 0; i <= kChainSteps; ++i) {
            const char* hit = backwardHit(text, end, needle);
            if (!hit)
                break;
            end = sectionStart(text, hit);
        }
        benchmark::DoNotOptimize(end);
    }
}

void query(benchmark::State& state, Subject* s, bool all)
{
    RecordSet& rs = *s->records;
    const Condition c = queryOf(*s, all);
    for (auto _ : state) {
        rs.setRecordSource(RecordSource::where(c));
        rs.refresh();
        rs.moveLast();
        benchmark::DoNotOptimize(rs.recordCount());
    }
    useTable(rs);
}

void queryBase(benchmark::State& state, Subject* s)
{
    std::vector<std::string> needles;
    for (const QString& t : s->terms)
        needles.push_back(foldedUtf8(t));
    for (auto _ : state) {
        int n = 0;
        for (const std::string& needle : needles)
            n += sectionsHolding(s->folded, needle);
        benchmark::DoNotOptimize(n);
    }
}

void page10(benchmark::State& state, Subject* s)
{
    RecordSet& rs = *s->records;
    useTable(rs);
    rs.moveFirst();
    for (auto _ : state)
        benchmark::DoNotOptimize(composePage(rs, kPageSections));
}

void page10Base(benchmark::State& state, Subject* s)
{
    const Book& book = *s->book;
    for (auto _ : state) {
        QString text;
        for (int r = 0; r < kPageSections && r < book.rowCount(); ++r) {
            text += book.record(r).body();
            text += QLatin1String("\r\n\r\n");
        }
        benchmark::DoNotOptimize(limitPageText(text));
    }
}

// The headers list as a plain loop over the record set: page and the start of the body of
// 500 sections, then back to where it began.
void headers500(benchmark::State& state, Subject* s)
{
    RecordSet& rs = *s->records;
    useTable(rs);
    rs.moveFirst();
    for (auto _ : state) {
        QStringList entries;
        entries.reserve(kHeaderEntries);
        const Bookmark start = rs.bookmark();
        for (int i = 0; i < kHeaderEntries && rs.hasCurrent(); ++i) {
            const QString page = fieldText(rs.field(u"page"));
            const QString body = fieldText(rs.field(u"body")).trimmed().left(kHeaderChars);
            entries.push_back(page + QLatin1Char(' ') + body);
            rs.moveNext();
        }
        rs.setBookmark(start);
        benchmark::DoNotOptimize(entries);
    }
}

void headers500Base(benchmark::State& state, Subject* s)
{
    const Book& book = *s->book;
    for (auto _ : state) {
        QStringList entries;
        entries.reserve(kHeaderEntries);
        for (int r = 0; r < kHeaderEntries && r < book.rowCount(); ++r) {
            const BookRecord& rec = book.record(r);
            entries.push_back(QString::number(rec.page.value_or(0)) + QLatin1Char(' ') +
                              QStringView(rec.body()).trimmed().left(kHeaderChars).toString());
        }
        benchmark::DoNotOptimize(entries);
    }
}

// --- the summary ---------------------------------------------------------------------------

struct Sample
{
    std::vector<double> seconds; // per iteration, one per repetition
    double median = -1;          // the library's median aggregate, when there are repetitions
};

class SummaryReporter final : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal, so that a saved report stays plain text.
    SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs) {
            const double s =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Sample& sample = m_samples[run.run_name.function_name];
            if (run.run_type == Run::RT_Iteration)
                sample.seconds.push_back(s);
            else if (run.aggregate_name == "median")
                sample.median = s;
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1)
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    const std::map<std::string, Sample>& samples() const { return m_samples; }

private:
    std::map<std::string, Sample> m_samples;
};

double medianOf(Sample s)
{
    if (s.median >= 0)
        return s.median;
    std::sort(s.seconds.begin(), s.seconds.end());
    const std::size_t n = s.seconds.size();
    if (n == 0)
        return -1;
    return n % 2 ? s.seconds[n / 2] : (s.seconds[n / 2 - 1] + s.seconds[n / 2]) / 2;
}

std::string duration(double s)
{
    char buf[32];
    if (s < 0)
        return "-";
    if (s < 1e-3)
        std::snprintf(buf, sizeof buf, "%.1f us", s * 1e6);
    else if (s < 1)
        std::snprintf(buf, sizeof buf, "%.2f ms", s * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

const char* const kOperations[] = {"open",      "open.first-page", "find.first-time",
                                   "find.rare", "find.chain",      "query.and7",
                                   "query.or7", "page10",          "headers500"};

void printSummary(const SummaryReporter& reporter)
{
    const auto& samples = reporter.samples();
    auto find = [&](const std::string& name) -> const Sample* {
        const auto it = samples.find(name);
        return it == samples.end() ? nullptr : &it->second;
    };
    std::printf("\nSummary: median per operation [min-max over repetitions], its baseline's "
                "median and the ratio\n");
    std::printf("%-16s %-10s %12s %25s %12s %8s\n", "operation", "book", "median", "[min - max]",
                "baseline", "ratio");
    for (const char* op : kOperations) {
        for (const auto& subject : gSubjects) {
            const Sample* s = find(std::string(op) + "/" + subject->name);
            const Sample* b = find(std::string(op) + ".base/" + subject->name);
            if (!s)
                continue;
            const double m = medianOf(*s);
            const auto [lo, hi] = std::minmax_element(s->seconds.begin(), s->seconds.end());
            char range[64] = "-";
            if (!s->seconds.empty())
                std::snprintf(range, sizeof range, "[%s - %s]", duration(*lo).c_str(),
                              duration(*hi).c_str());
            const double bm = b ? medianOf(*b) : -1;
            char ratio[16] = "-";
            if (bm > 0)
                std::snprintf(ratio, sizeof ratio, "x%.2f", m / bm);
            std::printf("%-16s %-10s %12s %25s %12s %8s\n", op, subject->name.c_str(),
                        duration(m).c_str(), range, duration(bm).c_str(), ratio);
        }
    }
    // Growth from the short-section book to the one four times its size.
    const Subject* small = nullptr;
    const Subject* large = nullptr;
    for (const auto& subject : gSubjects) {
        if (subject->name == bench::shapeName(bench::Shape::Short))
            small = subject.get();
        if (subject->name == bench::shapeName(bench::Shape::ShortTimes4))
            large = subject.get();
    }
    if (small && large) {
        std::printf(
            "\nScaling %s -> %s: text x%.2f; time of each operation, and of its baseline:\n",
            small->name.c_str(), large->name.c_str(),
            double(large->folded.size()) / double(small->folded.size()));
        for (const char* op : kOperations) {
            const Sample* a = find(std::string(op) + "/" + small->name);
            const Sample* b = find(std::string(op) + "/" + large->name);
            const Sample* ab = find(std::string(op) + ".base/" + small->name);
            const Sample* bb = find(std::string(op) + ".base/" + large->name);
            if (!a || !b)
                continue;
            std::printf("  %-16s x%.2f", op, medianOf(*b) / medianOf(*a));
            if (ab && bb)
                std::printf("   (baseline x%.2f)", medianOf(*bb) / medianOf(*ab));
            std::printf("\n");
        }
    }
}

// --- set-up --------------------------------------------------------------------------------

bool addSubject(const std::string& name, const QString& path, bool generated)
{
    auto s = std::make_unique<Subject>();
    s->name = name;
    s->path = path;
    BookOpenError error;
    s->book = Book::open(path, &error);
    if (!s->book) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error.detail));
        return false;
    }
    s->records = std::make_unique<RecordSet>(s->book.get());
    s->records->refresh();
    s->folded = foldedCopy(*s->book);
    s->rare = generated
                  ? QString::fromLatin1(bench::kRareWords[std::size(bench::kRareWords) - 1].word)
                  : lastUniqueWord(s->folded);
    s->common = QString::fromLatin1(bench::kCommonWord);
    for (const char* t : bench::kQueryWords)
        s->terms.push_back(QString::fromLatin1(t));

    // The engine and the baselines must answer alike, or the ratios mean nothing.
    const std::string rare = foldedUtf8(s->rare);
    const char* hit = forwardHit(s->folded, 0, rare);
    s->records->findNext(Condition::bodyContains(s->rare));
    if (occurrences(s->folded, rare) != 1 || !hit ||
        s->records->currentRow() != rowOfOffset(s->folded, hit)) {
        std::fprintf(stderr, "%s: the rare word \"%s\" is not found once, alike by both\n",
                     name.c_str(), qPrintable(s->rare));
        return false;
    }
    std::printf(
        "%-10s %7d sections %6.2f MB folded text; rare \"%s\" in section %d; \"%s\" in %d "
        "sections; query terms in %d..%d sections\n",
        name.c_str(), s->book->rowCount(), double(s->folded.size()) / 1e6, qPrintable(s->rare),
        s->records->currentRow() + 1, qPrintable(s->common),
        sectionsHolding(s->folded, foldedUtf8(s->common)),
        [&] {
            int lo = 1 << 30;
            for (const QString& t : s->terms)
                lo = std::min(lo, sectionsHolding(s->folded, foldedUtf8(t)));
            return lo;
        }(),
        [&] {
            int hi = 0;
            for (const QString& t : s->terms)
                hi = std::max(hi, sectionsHolding(s->folded, foldedUtf8(t)));
            return hi;
        }());
    gSubjects.push_back(std::move(s));
    return true;
}

void registerAll()
{
    using Fn = void (*)(benchmark::State&, Subject*);
    const struct
    {
        const char* name;
        Fn fn;
    } ops[] = {
        {"open", openBook},
        {"open.base", openBase},
        {"open.first-page", openFirstPage},
        {"find.first-time", findFirstTime},
        {"find.first-time.base", findFirstTimeBase},
        {"find.rare", findRare},
        {"find.rare.base", findRareBase},
        {"find.chain", findChain},
        {"find.chain.base", findChainBase},
        {"query.and7", [](benchmark::State& st, Subject* s) { query(st, s, true); }},
        {"query.or7", [](benchmark::State& st, Subject* s) { query(st, s, false); }},
        {"query.and7.base", queryBase},
        {"query.or7.base", queryBase},
        {"page10", page10},
        {"page10.base", page10Base},
        {"headers500", headers500},
        {"headers500.base", headers500Base},
    };
    for (const auto& subject : gSubjects)
        for (const auto& op : ops) {
            const std::string name = std::string(op.name) + "/" + subject->name;
            benchmark::RegisterBenchmark(name.c_str(), op.fn, subject.get())
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
}

} // namespace

int main(int argc, char** argv)
{
    // Medians need repetitions, and interleaving them spreads an operation and its baseline
    // over the same stretch of time, so that another program's burst of work does not land
    // on one of them only. The defaults come first so that the command line wins.
    std::vector<char*> args{argv[0]};
    std::string reps = "--benchmark_repetitions=9";
    std::string minTime = "--benchmark_min_time=0.1";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.push_back(reps.data());
    args.push_back(minTime.data());
    args.push_back(interleave.data());
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    if (!addSubject("shipped", QStringLiteral(TESSAVEL_BOOK_FILE), false))
        return 1;
    for (const bench::Shape shape : {bench::Shape::Short, bench::Shape::ShortOneLine,
                                     bench::Shape::Long, bench::Shape::ShortTimes4}) {
        QElapsedTimer t;
        t.start();
        const QString path =
            dir.filePath(QString::fromLatin1(bench::shapeName(shape)) + QStringLiteral(".mdb"));
        QString error;
        if (!bench::writeShape(shape, path, &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        std::printf("generated %s in %lld ms\n", bench::shapeName(shape), t.elapsed());
        if (!addSubject(bench::shapeName(shape), path, true))
            return 1;
    }
    std::fflush(stdout);

    registerAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    gSubjects.clear();
    benchmark::Shutdown();
    return 0;
}
