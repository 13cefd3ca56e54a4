#include "reader/book.h"
#include "reader/sqlite.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include <sqlite3.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tessavel {

namespace {

// In table order: a scan of the table's b-tree is in rowid order, so reading on from the last
// rowid read continues exactly where the previous slice stopped.
const char* const kSelectFirst = "SELECT rowid, ID, body, note, roman, page FROM tblMain";
const char* const kSelectAfter =
    "SELECT rowid, ID, body, note, roman, page FROM tblMain WHERE rowid > ?1";
// A table WITHOUT ROWID has no rowid to read on from: it is read whole, its key as the rowid.
const char* const kSelectWithoutRowid = "SELECT ID, ID, body, note, roman, page FROM tblMain";
// Without rowids only a whole-number ID addresses its row (1.5 would find row 1): any other
// ID gets this key, which no row has.
constexpr qint64 kNoRowid = std::numeric_limits<qint64>::min();
// The connection serves the window: it never waits for another program's lock. What meets
// one is tried again later (the reading on a timer, a note by the note binding's retries).
constexpr int kBusyTimeoutMs = 0;
// Enough for the first page of ten sections and the row after it.
constexpr int kRowsAtOpen = 64;
// A slice of reading between two turns of the event loop: short enough not to delay input.
constexpr int kSliceMs = 4;
constexpr int kBusyRetryMs = 50;
// A find ahead of the reading reads on this many rows at a time, doubling up to the limit:
// a near hit costs little reading, a far one few rounds and little beyond its hit.
constexpr int kFindSliceRows = 1024;
constexpr int kMaxFindSliceRows = 4096;
// A find far ahead of the reading reads on with helper threads in runs of this many rowids, when
// at least eight runs are left: below that one thread reads the rest sooner than the others
// start. Runs read ahead of the one being put in place are held back past twice the helpers.
constexpr qint64 kChunkRowids = 1024;
constexpr qint64 kMinAheadRowids = 8 * kChunkRowids;
constexpr int kMaxHelpers = 8;
constexpr int kNotAhead = -2;
constexpr qint64 kNoPage = std::numeric_limits<qint64>::min();
constexpr qint16 kPageElsewhere = std::numeric_limits<qint16>::min();

// A stored value of any type as a page number; none when it is no whole number in range.
std::optional<qint64> pageOf(const sql::Statement& st, int col)
{
    switch (st.columnType(col)) {
    case SQLITE_INTEGER: {
        const qint64 v = st.columnInt(col);
        return v == kNoPage ? std::nullopt : std::optional<qint64>(v);
    }
    case SQLITE_FLOAT: {
        // Converting a double outside qint64's range is undefined: test the range first.
        const double d = st.columnDouble(col);
        if (!(d > -9.2e18 && d < 9.2e18) || d != std::trunc(d))
            return std::nullopt;
        return qint64(d);
    }
    case SQLITE_NULL:
        return std::nullopt;
    default: {
        bool ok = false;
        const qint64 v = st.columnText(col).trimmed().toLongLong(&ok);
        return ok && v != kNoPage ? std::optional<qint64>(v) : std::nullopt;
    }
    }
}

bool containsFolded(const QString& haystack, const QString& needle)
{
    return haystack.toCaseFolded().contains(needle.toCaseFolded());
}

constexpr int kCapitalBlockRows = 64;

void putNumber(std::vector<quint8>& out, std::size_t n)
{
    while (n >= 0x80) {
        out.push_back(quint8(n | 0x80));
        n >>= 7;
    }
    out.push_back(quint8(n));
}

std::size_t takeNumber(const quint8*& p)
{
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const quint8 b = *p++;
        n |= std::size_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
    }
}

// Whether a body can be given back from its folded copy: when folding changed nothing but
// ASCII capitals. Then the row's entry (count and gaps) goes to `marks`; otherwise nothing.
bool markCapitals(std::vector<quint8>& marks, QByteArrayView text, std::string_view folded)
{
    if (std::size_t(text.size()) != folded.size())
        return false;
    static thread_local std::vector<std::size_t> places;
    places.clear();
    const char* t = text.data();
    const char* f = folded.data();
    const std::size_t size = folded.size();
    // A byte that folding changed must be an ASCII capital made small.
    const auto capitalAt = [&](std::size_t at) {
        const char c = t[at];
        if (c < 'A' || c > 'Z' || c + ('a' - 'A') != f[at])
            return false;
        places.push_back(at);
        return true;
    };
    std::size_t i = 0;
#ifdef __SSE2__
    // Capitals are a few in a hundred letters: sixteen bytes compared at once, and only the
    // ones that differ looked at.
    for (; i + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
        for (unsigned differ = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) & 0xffffu;
             differ != 0; differ &= differ - 1)
            if (!capitalAt(i + std::size_t(std::countr_zero(differ))))
                return false;
    }
#endif
    for (; i < size; ++i)
        if (t[i] != f[i] && !capitalAt(i))
            return false;
    putNumber(marks, places.size());
    std::size_t next = 0;
    for (const std::size_t at : places) {
        putNumber(marks, at - next);
        next = at + 1;
    }
    return true;
}

// Keeps one row's body: its folded copy in the index, and either its capitals' places or, when
// folding changed more than ASCII capitals, the body as stored (its entry then counts none).
void keepBody(TextIndex& index, std::vector<quint8>& capitals, QByteArray& bodies,
              std::vector<std::pair<int, qsizetype>>& storedBodies, int row, QByteArrayView body)
{
    index.appendUtf8(body.data(), std::size_t(body.size()));
    if (!markCapitals(capitals, body, index.rowText(row))) {
        capitals.push_back(0);
        bodies.append(body);
        storedBodies.emplace_back(row, bodies.size());
    }
}

// The decimal form of an ID, as a section number that is its ID is stored.
bool isDecimalOf(QByteArrayView text, qint64 id)
{
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof(digits), id);
    return text == QByteArrayView(digits, r.ptr - digits);
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

Book::~Book()
{
    sqlite3_close_v2(m_db);
}

std::unique_ptr<Book> Book::open(const QString& localPath, BookOpenError* error)
{
    const QFileInfo info(localPath);
    if (!info.exists()) {
        if (error)
            *error = {BookOpenError::Kind::Missing, QStringLiteral("The file is not there.")};
        return nullptr;
    }
    // A pipe would hold the first read for good, and a folder or device is no book either.
    if (info.isDir() || !info.isFile()) {
        if (error)
            *error = {BookOpenError::Kind::NotABook,
                      info.isDir() ? QStringLiteral("It is a folder, not a book file.")
                                   : QStringLiteral("It is not an ordinary file (it is a pipe or a "
                                                    "device), so it cannot be a book file.")};
        return nullptr;
    }
    std::unique_ptr<Book> book(new Book);
    book->m_path = localPath;
    // Shared and read-write, but never created: a missing path must not become an empty book.
    // SQLite takes the name in UTF-8 on every system (not in the local code page).
    const int rc = sqlite3_open_v2(localPath.toUtf8().constData(), &book->m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = {BookOpenError::Kind::Unreadable,
                      book->m_db ? sql::lastError(book->m_db)
                                 : QStringLiteral("It cannot be opened.")};
        return nullptr;
    }
    if (!sql::runOnlyOwnStatements(book->m_db)) {
        if (error)
            *error = {BookOpenError::Kind::Unreadable,
                      QStringLiteral("The database engine cannot be kept from running the "
                                     "statements stored in the file.")};
        return nullptr;
    }
    sqlite3_busy_timeout(book->m_db, kBusyTimeoutMs);
    // The rows are read once, in order, into memory: a page cache beyond the path down the
    // table's tree holds nothing read again, and the heap it leaves behind stays the program's.
    sqlite3_exec(book->m_db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
    book->m_identity = fileIdentity(localPath);
    if (!book->load(error))
        return nullptr;
    book->startBackgroundRead();
    return book;
}

bool Book::load(BookOpenError* error)
{
    Rows rows;
    QString why;
    const qint64 version = dataVersion();
    if (!readRows(rows, kRowsAtOpen, 0, &why)) {
        const int code = sqlite3_extended_errcode(m_db) & 0xff;
        BookOpenError::Kind kind = BookOpenError::Kind::NotABook;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            kind = BookOpenError::Kind::Locked;
            why = QStringLiteral("Another program is using the file.");
        } else if (code == SQLITE_NOTADB)
            why = QStringLiteral("It is not a book database (the file is not a database).");
        else if (isView())
            why = QStringLiteral("Its tblMain is a view, a query stored in the file, not a table "
                                 "of sections; the program does not run statements a book file "
                                 "carries.");
        else if (why.contains(QLatin1String("no such table")))
            why = QStringLiteral("It holds no table tblMain.");
        else if (why.contains(QLatin1String("no such column")))
            why = QStringLiteral("Its table tblMain lacks a field: ") +
                  why.section(QLatin1Char(':'), 1).trimmed() + QLatin1Char('.');
        else if (why.startsWith(QLatin1String("It cannot be read: ")) || code == SQLITE_CANTOPEN ||
                 code == SQLITE_IOERR || code == SQLITE_CORRUPT)
            kind = BookOpenError::Kind::Unreadable;
        if (error)
            *error = {kind, why};
        return false;
    }
    if (!rows.complete) {
        // One allocation for the columns instead of a doubling copy after copy.
        const std::size_t n = expectedRows();
        rows.pages.reserve(n);
        // The text takes no more than the file: room for all of it at once, so no copy is made
        // as it grows (pages of the reservation not yet written take no memory).
        const auto bytes = qsizetype(QFileInfo(m_path).size());
        rows.bodies.reserve(bytes);
        // About one capital in 40 bytes of prose, and a byte for each row.
        rows.capitals.reserve(std::size_t(bytes) / 32 + n);
        rows.capitalBlocks.reserve(n / kCapitalBlockRows + 1);
        rows.index.reserve(std::size_t(bytes) + std::size_t(bytes) / 16, n);
    }
    m_rows = std::move(rows);
    m_readFailed = false;
    m_dataVersion = version;
    return true;
}

bool Book::removeTriggers(QString* error)
{
    QStringList names;
    {
        sql::Statement st(m_db, "SELECT name FROM sqlite_schema WHERE type = 'trigger'");
        if (!st.ok()) {
            if (error)
                *error = st.error();
            return false;
        }
        while (st.step() == SQLITE_ROW)
            names << st.columnText(0);
    }
    for (const QString& name : names) {
        // A name is an identifier here, never a value: quoted as SQL quotes identifiers.
        const QByteArray drop =
            "DROP TRIGGER \"" +
            QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")).toUtf8() + '"';
        if (sqlite3_exec(m_db, drop.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (error)
                *error = sql::lastError(m_db);
            return false;
        }
    }
    return true;
}

bool Book::isView() const
{
    sql::Statement st(m_db, "SELECT type FROM sqlite_schema WHERE name = 'tblMain' COLLATE NOCASE");
    return st.ok() && st.step() == SQLITE_ROW && st.columnText(0) == QLatin1String("view");
}

bool Book::readRows(Rows& rows, int limit, qint64 deadlineNs, QString* why) const
{
    const bool first = rows.size() == 0;
    if (first && !m_withoutRowid) {
        sql::Statement probe(m_db, kSelectFirst);
        if (!probe.ok() && probe.error().contains(QLatin1String("no such column: rowid")))
            m_withoutRowid = true;
    }
    if (m_withoutRowid) {
        limit = std::numeric_limits<int>::max();
        deadlineNs = 0;
    }
    sql::Statement st(m_db, m_withoutRowid ? kSelectWithoutRowid
                            : first        ? kSelectFirst
                                           : kSelectAfter);
    if (!st.ok()) {
        *why = st.error();
        return false;
    }
    if (!first)
        st.bind(1, rows.rowidAt(rows.size() - 1));
    const int from = rows.size();
    int rc = SQLITE_DONE;
    for (int n = 0; n < limit; ++n) {
        rc = st.step();
        if (rc != SQLITE_ROW)
            break;
        const int row = rows.size();
        const QByteArrayView body = st.columnView(2);
        if (row % kCapitalBlockRows == 0)
            rows.capitalBlocks.push_back(quint32(rows.capitals.size()));
        keepBody(rows.index, rows.capitals, rows.bodies, rows.storedBodies, row, body);
        if (st.columnType(3) != SQLITE_NULL)
            rows.notes.emplace(row, st.columnText(3));
        // The number is kept as stored and decoded when shown, as the text is.
        rows.append(m_withoutRowid && st.columnType(0) != SQLITE_INTEGER ? kNoRowid
                                                                         : st.columnInt(0),
                    st.columnInt(1), st.columnView(4), pageOf(st, 5));
        // The clock is looked at now and then only: it costs more than a short row.
        if ((n & 63) == 63 && deadlineNs && nowNs() >= deadlineNs) {
            rc = SQLITE_ROW;
            break;
        }
    }
    if (rc == SQLITE_DONE)
        finish(rows);
    // The rows read before a failure are kept, and told like any others.
    if (&rows == &m_rows && rows.size() > from)
        notifyRead(from, rows.size() - 1);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        *why = QStringLiteral("It cannot be read: ") + st.error();
        return false;
    }
    return true;
}

void Book::finish(Rows& rows) const
{
    rows.complete = true;
    rows.ids.shrink_to_fit();
    rows.rowids.shrink_to_fit();
    rows.pages.shrink_to_fit();
    rows.capitals.shrink_to_fit();
    rows.capitalBlocks.shrink_to_fit();
    rows.storedBodies.shrink_to_fit();
    rows.bodies.squeeze();
    rows.romans.squeeze();
    rows.romanEnds.shrink_to_fit();
    rows.index.squeeze();
    // Every record is in memory now: the pages SQLite cached while reading them would only
    // add to the program's footprint.
    sqlite3_db_release_memory(m_db);
}

void Book::notifyRead(int first, int last) const
{
    if (m_onRowsRead)
        m_onRowsRead(first, last);
}

void Book::setRowsReadHandler(std::function<void(int first, int last)> handler)
{
    m_onRowsRead = std::move(handler);
}

bool Book::readUpTo(int row, int atLeast) const
{
    while (!m_rows.complete && !m_readFailed && row >= m_rows.size()) {
        QString why;
        if (!readRows(m_rows, std::max(row + 1 - m_rows.size(), atLeast), 0, &why)) {
            // Another program holds the file locked: the book as far as it is read for now;
            // the reading on the timer goes on once the lock is gone.
            if (isBusy()) {
                if (m_readTimer && !m_readTimer->isActive()) {
                    m_readTimer->setInterval(kBusyRetryMs);
                    m_readTimer->start();
                }
                break;
            }
            // What was read stays: the book as far as it can be read, as a refresh keeps it.
            qWarning("The book %s cannot be read beyond row %d: %s", qPrintable(m_path),
                     m_rows.size(), qPrintable(why));
            m_readFailed = true;
        }
    }
    return row < m_rows.size();
}

bool Book::isBusy() const
{
    const int code = sqlite3_extended_errcode(m_db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

void Book::readAll() const
{
    readUpTo(std::numeric_limits<int>::max() - 1);
}

bool Book::readFor(int milliseconds) const
{
    if (m_rows.complete || m_readFailed)
        return false;
    // A locked file is simply tried again a little later.
    QString why;
    const bool read = readRows(m_rows, std::numeric_limits<int>::max(),
                               nowNs() + qint64(milliseconds) * 1000000, &why);
    const bool busy = !read && isBusy();
    if (!read && !busy) {
        qWarning("The book %s cannot be read beyond row %d: %s", qPrintable(m_path), m_rows.size(),
                 qPrintable(why));
        m_readFailed = true;
    }
    if (m_readTimer)
        m_readTimer->setInterval(busy ? kBusyRetryMs : 0);
    return !m_rows.complete && !m_readFailed;
}

void Book::startBackgroundRead()
{
    if (m_rows.complete || !QCoreApplication::instance())
        return;
    m_readTimer = std::make_unique<QTimer>();
    m_readTimer->setInterval(0);
    QObject::connect(m_readTimer.get(), &QTimer::timeout, m_readTimer.get(), [this] {
        if (!readFor(kSliceMs))
            m_readTimer->stop();
    });
    m_readTimer->start();
}

void Book::pauseBackgroundRead()
{
    if (m_readTimer)
        m_readTimer->stop();
}

void Book::resumeBackgroundRead()
{
    if (m_readTimer && !m_rows.complete && !m_readFailed)
        m_readTimer->start();
}

BookRecord Book::record(int row) const
{
    BookRecord r;
    r.id = id(row);
    r.rowid = rowid(row);
    r.bodyUtf8 = bodyUtf8(row);
    const auto note = m_rows.notes.find(row);
    r.noteIsNull = note == m_rows.notes.end();
    if (!r.noteIsNull)
        r.note = note->second;
    r.roman = roman(row);
    r.page = page(row);
    return r;
}

void Book::Rows::append(qint64 rowid, qint64 id, QByteArrayView roman, std::optional<qint64> page)
{
    const int row = count++;
    if (row == 0)
        firstRowid = rowid;
    if (rowids.empty() && rowid != rowidAt(row)) {
        std::vector<qint64> held;
        held.reserve(std::size_t(row) * 2 + 16);
        for (int r = 0; r < row; ++r)
            held.push_back(rowidAt(r));
        rowids = std::move(held);
    }
    if (!rowids.empty())
        rowids.push_back(rowid);
    if (ids.empty() && id != rowidAt(row)) {
        std::vector<qint64> held;
        held.reserve(std::size_t(row) * 2 + 16);
        for (int r = 0; r < row; ++r)
            held.push_back(rowidAt(r));
        ids = std::move(held);
    }
    if (!ids.empty())
        ids.push_back(id);
    const bool romanHeld = !romanEnds.empty() || !isDecimalOf(roman, id);
    if (romanHeld && romanEnds.empty()) {
        for (int r = 0; r < row; ++r) {
            romans.append(QByteArray::number(idAt(r)));
            romanEnds.push_back(quint32(romans.size()));
        }
    }
    if (romanHeld) {
        romans.append(roman);
        romanEnds.push_back(quint32(romans.size()));
    }
    longestRoman = std::max(longestRoman, int(roman.size()));
    if (page && *page > kPageElsewhere && *page <= std::numeric_limits<qint16>::max()) {
        pages.push_back(qint16(*page));
    } else {
        pages.push_back(kPageElsewhere);
        if (page)
            otherPages.emplace(row, *page);
    }
}

qint64 Book::Rows::pageAt(int row) const
{
    const qint16 p = pages[std::size_t(row)];
    if (p != kPageElsewhere)
        return p;
    const auto it = otherPages.find(row);
    return it == otherPages.end() ? kNoPage : it->second;
}

qint64 Book::id(int row) const
{
    hasRow(row);
    return m_rows.idAt(row);
}

qint64 Book::rowid(int row) const
{
    hasRow(row);
    return m_rows.rowidAt(row);
}

QString Book::roman(int row) const
{
    hasRow(row);
    if (m_rows.romanEnds.empty())
        return QString::number(m_rows.idAt(row));
    const qsizetype from = row > 0 ? m_rows.romanEnds[std::size_t(row) - 1] : 0;
    return QString::fromUtf8(m_rows.romans.constData() + from,
                             qsizetype(m_rows.romanEnds[std::size_t(row)]) - from);
}

std::optional<qint64> Book::page(int row) const
{
    hasRow(row);
    const qint64 p = m_rows.pageAt(row);
    return p == kNoPage ? std::nullopt : std::optional<qint64>(p);
}

QByteArray Book::bodyUtf8(int row) const
{
    hasRow(row);
    const auto& stored = m_rows.storedBodies;
    const auto it = std::lower_bound(stored.begin(), stored.end(), row,
                                     [](const auto& entry, int r) { return entry.first < r; });
    if (it != stored.end() && it->first == row) {
        const qsizetype from = it == stored.begin() ? 0 : std::prev(it)->second;
        return m_rows.bodies.mid(from, it->second - from);
    }
    const std::string_view folded = m_rows.index.rowText(row);
    QByteArray out(folded.data(), qsizetype(folded.size()));
    const quint8* p =
        m_rows.capitals.data() + m_rows.capitalBlocks[std::size_t(row / kCapitalBlockRows)];
    for (int skip = row % kCapitalBlockRows; skip > 0; --skip)
        for (std::size_t n = takeNumber(p); n > 0; --n)
            takeNumber(p);
    char* d = out.data();
    std::size_t at = 0;
    for (std::size_t n = takeNumber(p); n > 0; --n) {
        at += takeNumber(p);
        d[at] = char(d[at] - ('a' - 'A'));
        ++at;
    }
    return out;
}

QString Book::note(int row) const
{
    hasRow(row);
    const auto it = m_rows.notes.find(row);
    return it == m_rows.notes.end() ? QString() : it->second;
}

bool Book::noteIsNull(int row) const
{
    hasRow(row);
    return m_rows.notes.find(row) == m_rows.notes.end();
}

std::size_t Book::expectedRows() const
{
    // The span of rowids, read from the ends of the table's b-tree without reading the rows:
    // for a book numbered 1, 2, 3, ... the number of rows. Only a hint for the first
    // allocation; no row takes fewer than 8 bytes of the file, and anything unexpected counts
    // as nothing.
    sql::Statement st(
        m_db, "SELECT (SELECT max(rowid) FROM tblMain) - (SELECT min(rowid) FROM tblMain) + 1");
    if (!st.ok() || st.step() != SQLITE_ROW || st.columnType(0) != SQLITE_INTEGER)
        return 0;
    return std::size_t(std::clamp<qint64>(st.columnInt(0), 0, QFileInfo(m_path).size() / 8));
}

qint64 Book::dataVersion() const
{
    sql::Statement st(m_db, "PRAGMA data_version");
    return st.ok() && st.step() == SQLITE_ROW ? st.columnInt(0) : -1;
}

bool Book::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

bool Book::reloadIfChanged()
{
    if (dataVersion() == m_dataVersion)
        return false;
    // Keep what we have when the file cannot be read again: a refresh must not empty the book.
    // The rows are replaced only once all of them have been read.
    const qint64 version = dataVersion();
    Rows rows;
    QString why;
    if (!readRows(rows, std::numeric_limits<int>::max(), 0, &why))
        return false;
    m_rows = std::move(rows);
    m_readFailed = false;
    m_dataVersion = version;
    if (m_readTimer)
        m_readTimer->stop();
    notifyRead(-1, m_rows.size() - 1);
    return true;
}

bool Book::stillTheOpenedFile() const
{
    const std::optional<FileIdentity> now = fileIdentity(m_path);
    return now && now == m_identity;
}

bool Book::writeNote(int row, const QString& note, QString* error)
{
    if (!hasRow(row)) {
        if (error)
            *error = QStringLiteral("The section is no longer in the book.");
        return false;
    }
    const std::optional<QString> read =
        noteIsNull(row) ? std::nullopt : std::optional<QString>(this->note(row));
    const NoteWriteResult result = writeNote(row, note, read, error);
    if (result == NoteWriteResult::Changed && error)
        *error = QStringLiteral("Another program has changed the note in the book file.");
    return result == NoteWriteResult::Written;
}

NoteWriteResult Book::writeNote(int row, const QString& note, const std::optional<QString>& read,
                                QString* error, std::optional<QString>* stored, int waitMs)
{
    // A note written into a file that was deleted or replaced meanwhile would be lost unseen.
    if (!stillTheOpenedFile()) {
        if (error)
            *error =
                QStringLiteral("The book file %1 has been moved, replaced or deleted since the "
                               "program opened it.")
                    .arg(m_path);
        return NoteWriteResult::Failed;
    }
    if (!hasRow(row)) {
        if (error)
            *error = QStringLiteral("The section is no longer in the book.");
        return NoteWriteResult::Failed;
    }
    if (waitMs >= 0)
        sqlite3_busy_timeout(m_db, waitMs);
    auto restoreWait = [&] {
        if (waitMs >= 0)
            sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    };
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        restoreWait();
        return NoteWriteResult::Failed;
    };
    const qint64 key = m_rows.rowidAt(row);
    auto remember = [this, row](const std::optional<QString>& value) {
        if (value)
            m_rows.notes[row] = *value;
        else
            m_rows.notes.erase(row);
    };
    if (key == kNoRowid)
        return fail(QStringLiteral("The section cannot be told apart from the others in the book "
                                   "file (its ID is not a whole number)."));
    m_writeMetLock = false;
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_writeMetLock = isBusy();
        return fail(sql::lastError(m_db));
    }
    // The row by its rowid: an ID of 1.5 or Null, or one that another row shares, must not
    // send the note to another section. The check and the write share the transaction, so no
    // other writer can come between them.
    std::optional<QString> current;
    {
        sql::Statement st(m_db, m_withoutRowid ? "SELECT note FROM tblMain WHERE ID = ?1"
                                               : "SELECT note FROM tblMain WHERE rowid = ?1");
        if (!st.ok())
            return fail(st.error());
        st.bind(1, key);
        const int rc = st.step();
        if (rc == SQLITE_DONE)
            return fail(QStringLiteral("The section is no longer in the book file."));
        if (rc != SQLITE_ROW)
            return fail(st.error());
        if (st.columnType(0) != SQLITE_NULL)
            current = st.columnText(0);
    }
    if (current == note) {
        // Already there, whoever wrote it: nothing to change.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        restoreWait();
        remember(current);
        return NoteWriteResult::Written;
    }
    if (current != read) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        restoreWait();
        remember(current);
        if (stored)
            *stored = current;
        return NoteWriteResult::Changed;
    }
    {
        sql::Statement st(m_db, m_withoutRowid ? "UPDATE tblMain SET note = ?1 WHERE ID = ?2"
                                               : "UPDATE tblMain SET note = ?1 WHERE rowid = ?2");
        if (!st.ok())
            return fail(st.error());
        st.bind(1, note);
        st.bind(2, key);
        if (st.step() != SQLITE_DONE)
            return fail(st.error());
        if (sqlite3_changes(m_db) != 1)
            return fail(QStringLiteral("The section is no longer in the book file."));
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        m_writeMetLock = isBusy(); // readers of another program hold the file
        return fail(sql::lastError(m_db));
    }
    restoreWait();
    // m_dataVersion stays: a commit of this connection does not change it, and taking the
    // value now would hide what other programs committed before.
    remember(note);
    return NoteWriteResult::Written;
}

bool Book::rereadNote(int row, std::optional<QString>* note)
{
    if (!hasRow(row) || !stillTheOpenedFile())
        return false;
    const qint64 key = m_rows.rowidAt(row);
    if (key == kNoRowid)
        return false;
    sql::Statement st(m_db, m_withoutRowid ? "SELECT note FROM tblMain WHERE ID = ?1"
                                           : "SELECT note FROM tblMain WHERE rowid = ?1");
    if (!st.ok())
        return false;
    st.bind(1, key);
    if (st.step() != SQLITE_ROW)
        return false;
    std::optional<QString> stored;
    if (st.columnType(0) != SQLITE_NULL)
        stored = st.columnText(0);
    if (stored)
        m_rows.notes[row] = *stored;
    else
        m_rows.notes.erase(row);
    if (note)
        *note = stored;
    return true;
}

const QByteArray& Book::foldedNeedle(const QString& text)
{
    // A chain of finds asks for the same text again and again.
    if (m_needleFolded.isNull() || text != m_needle) {
        m_needle = text;
        m_needleFolded = TextIndex::fold(text);
        if (m_needleFolded.isNull())
            m_needleFolded = QByteArray("", 0);
    }
    return m_needleFolded;
}

const TextIndex& Book::bodyIndex()
{
    if (!m_rows.complete)
        readAll();
    return m_rows.index;
}

bool Book::atomMatches(int row, const Condition& c)
{
    switch (c.kind()) {
    case Condition::Kind::PageEquals: {
        const qint64 p = m_rows.pageAt(row);
        return p != kNoPage && p == c.number();
    }
    case Condition::Kind::RomanEquals:
        return roman(row).compare(c.value(), Qt::CaseInsensitive) == 0;
    case Condition::Kind::IdEquals:
        return m_rows.idAt(row) == c.number();
    case Condition::Kind::BodyContains:
        return m_rows.index.contains(row, foldedNeedle(c.value())); // the row is read
    case Condition::Kind::NoteContains: {
        const auto it = m_rows.notes.find(row);
        return it != m_rows.notes.end() && containsFolded(it->second, c.value());
    }
    case Condition::Kind::AllOf:
        for (const Condition& p : c.parts())
            if (!atomMatches(row, p))
                return false;
        return true;
    case Condition::Kind::AnyOf:
        for (const Condition& p : c.parts())
            if (atomMatches(row, p))
                return true;
        return false;
    case Condition::Kind::Never:
        break;
    }
    return false;
}

std::vector<char> Book::evaluate(const Condition& c)
{
    const auto n = std::size_t(rowCount());
    switch (c.kind()) {
    case Condition::Kind::BodyContains:
        return bodyIndex().matchAll(TextIndex::fold(c.value()));
    case Condition::Kind::AllOf:
    case Condition::Kind::AnyOf: {
        const bool all = c.kind() == Condition::Kind::AllOf;
        std::vector<char> acc(n, all ? 1 : 0);
        for (const Condition& p : c.parts()) {
            // Each further term of an AND only needs to look at the rows still in.
            if (all && p.kind() == Condition::Kind::BodyContains) {
                bodyIndex().keepMatching(TextIndex::fold(p.value()), acc);
                continue;
            }
            const std::vector<char> part = evaluate(p);
            for (std::size_t i = 0; i < n; ++i)
                acc[i] = all ? (acc[i] & part[i]) : (acc[i] | part[i]);
        }
        return acc;
    }
    default: {
        std::vector<char> out(n, 0);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = atomMatches(int(i), c) ? 1 : 0;
        return out;
    }
    }
}

int Book::find(const Condition& c, int from, int to, bool forward,
               const std::function<bool(int)>& accept)
{
    from = std::max(from, 0);
    if (!forward || m_rows.complete) {
        // Backward, the last hit before `to` may be anywhere up to it.
        if (to == std::numeric_limits<int>::max())
            readAll();
        else if (to > m_rows.size())
            readUpTo(to - 1);
        return findIn(c, from, std::min(to, m_rows.size()), forward, accept);
    }
    // Forward while the book is still being read: what is read is searched first, and the
    // book is read on, slice by slice, only while no hit has turned up. The first hit of the
    // rows in order is the same as on the whole book.
    int scanned = from;
    int slice = kFindSliceRows;
    bool aheadTried = false;
    while (scanned < to) {
        const int upTo = std::min(to, m_rows.size());
        if (scanned < upTo) {
            const int hit = findIn(c, scanned, upTo, true, accept);
            if (hit >= 0)
                return hit;
            scanned = upTo;
        }
        if (scanned >= to || m_rows.complete || m_readFailed)
            break;
        if (!aheadTried && c.kind() == Condition::Kind::BodyContains) {
            aheadTried = true;
            const int hit = findReadingAhead(c, scanned, to, accept);
            if (hit != kNotAhead)
                return hit;
            continue;
        }
        const int before = m_rows.size();
        readUpTo(std::min(to - 1, m_rows.size() + slice - 1), 1);
        // Nothing more to read now: another program holds the file. The find answers from the
        // rows read; the reading goes on from the event loop once the lock is gone.
        if (m_rows.size() == before)
            break;
        slice = std::min(slice * 2, kMaxFindSliceRows);
    }
    return -1;
}

int Book::findIn(const Condition& c, int from, int to, bool forward,
                 const std::function<bool(int)>& accept)
{
    if (c.kind() == Condition::Kind::BodyContains) {
        const QByteArray needle = foldedNeedle(c.value());
        return forward ? m_rows.index.findForward(needle, from, to, accept)
                       : m_rows.index.findBackward(needle, from, to, accept);
    }
    // A note search folds the needle once, not once per record.
    const QString needle = c.value().toCaseFolded();
    auto test = [&](int row) {
        if (c.kind() == Condition::Kind::NoteContains) {
            const auto it = m_rows.notes.find(row);
            return it != m_rows.notes.end() && it->second.toCaseFolded().contains(needle);
        }
        return atomMatches(row, c);
    };
    if (forward) {
        for (int row = from; row < to; ++row)
            if ((!accept || accept(row)) && test(row))
                return row;
    } else {
        for (int row = to - 1; row >= from; --row)
            if ((!accept || accept(row)) && test(row))
                return row;
    }
    return -1;
}

struct Book::Chunk
{
    std::vector<qint64> rowids;
    std::vector<qint64> ids;
    std::vector<qint64> pages; // kNoPage for none
    QByteArray romans;
    std::vector<quint32> romanEnds;
    std::vector<std::pair<int, QString>> notes; // the chunk's own row numbers
    TextIndex folded;
    std::vector<quint8> capitals; // each row's entry, as in Rows
    std::vector<quint32> capitalEnds;
    QByteArray bodies;
    std::vector<std::pair<int, qsizetype>> storedBodies;
    bool failed = false;
};

namespace {

// A helper's own connection: read-only, never waiting for a lock, running no stored SQL.
sqlite3* openHelperConnection(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        !sql::runOnlyOwnStatements(db)) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 0);
    sqlite3_exec(db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
    return db;
}

} // namespace

bool Book::readChunk(sqlite3* db, qint64 after, qint64 upTo, const std::atomic<bool>& stop,
                     Chunk& out)
{
    sql::Statement st(db, "SELECT rowid, ID, body, note, roman, page FROM tblMain "
                          "WHERE rowid > ?1 AND rowid <= ?2");
    if (!st.ok())
        return false;
    st.bind(1, after);
    st.bind(2, upTo);
    int rc = SQLITE_DONE;
    for (int row = 0;; ++row) {
        if ((row & 255) == 255 && stop.load(std::memory_order_relaxed))
            return false;
        rc = st.step();
        if (rc != SQLITE_ROW)
            break;
        // As readRows keeps a row, in the chunk's own columns.
        out.rowids.push_back(st.columnInt(0));
        out.ids.push_back(st.columnInt(1));
        const QByteArrayView body = st.columnView(2);
        keepBody(out.folded, out.capitals, out.bodies, out.storedBodies, row, body);
        out.capitalEnds.push_back(quint32(out.capitals.size()));
        if (st.columnType(3) != SQLITE_NULL)
            out.notes.emplace_back(row, st.columnText(3));
        out.romans.append(st.columnView(4));
        out.romanEnds.push_back(quint32(out.romans.size()));
        out.pages.push_back(pageOf(st, 5).value_or(kNoPage));
    }
    return rc == SQLITE_DONE;
}

void Book::appendChunk(Chunk& chunk)
{
    Rows& rows = m_rows;
    const int from = rows.size();
    std::size_t stored = 0;
    quint32 marksFrom = 0;
    quint32 romanFrom = 0;
    for (std::size_t r = 0; r < chunk.rowids.size(); ++r) {
        const int row = rows.size();
        rows.index.appendFoldedRow(chunk.folded.rowText(int(r)));
        if (row % kCapitalBlockRows == 0)
            rows.capitalBlocks.push_back(quint32(rows.capitals.size()));
        rows.capitals.insert(rows.capitals.end(), chunk.capitals.begin() + marksFrom,
                             chunk.capitals.begin() + chunk.capitalEnds[r]);
        marksFrom = chunk.capitalEnds[r];
        if (stored < chunk.storedBodies.size() && chunk.storedBodies[stored].first == int(r)) {
            const qsizetype begin = stored ? chunk.storedBodies[stored - 1].second : 0;
            rows.bodies.append(chunk.bodies.constData() + begin,
                               chunk.storedBodies[stored].second - begin);
            rows.storedBodies.emplace_back(row, rows.bodies.size());
            ++stored;
        }
        const qint64 page = chunk.pages[r];
        rows.append(chunk.rowids[r], chunk.ids[r],
                    QByteArrayView(chunk.romans.constData() + romanFrom,
                                   qsizetype(chunk.romanEnds[r] - romanFrom)),
                    page == kNoPage ? std::nullopt : std::optional<qint64>(page));
        romanFrom = chunk.romanEnds[r];
    }
    for (auto& [r, note] : chunk.notes)
        rows.notes.emplace(from + r, std::move(note));
    if (rows.size() > from)
        notifyRead(from, rows.size() - 1);
}

int Book::findReadingAhead(const Condition& c, int& scanned, int to,
                           const std::function<bool(int)>& accept)
{
    // Runs of rowids are runs of rows only where the rowids run 1, 2, 3... so far.
    if (m_withoutRowid || m_rows.size() == 0 || !m_rows.rowids.empty() || !stillTheOpenedFile())
        return kNotAhead;
    const int helpers = std::min(kMaxHelpers, QThread::idealThreadCount());
    const qint64 last = m_rows.rowidAt(m_rows.size() - 1);
    if (helpers < 2 || last < 0)
        return kNotAhead;
    qint64 lastRowid = 0;
    {
        sql::Statement st(m_db, "SELECT max(rowid) FROM tblMain");
        if (!st.ok() || st.step() != SQLITE_ROW || st.columnType(0) != SQLITE_INTEGER)
            return kNotAhead;
        lastRowid = st.columnInt(0);
    }
    // Rowids far apart would make most runs empty: no row takes fewer than 8 bytes of the file.
    if (lastRowid - last < kMinAheadRowids || lastRowid - last > QFileInfo(m_path).size() / 8)
        return kNotAhead;
    const qint64 chunks = (lastRowid - last + kChunkRowids - 1) / kChunkRowids;

    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::unique_ptr<Chunk>> done;
        qint64 next = 0;   // the next run a helper takes
        qint64 placed = 0; // the runs put in place
        std::atomic<bool> stop{false};
    } shared;
    shared.done.resize(std::size_t(chunks));
    const QString path = m_path;
    const auto work = [&shared, &path, chunks, last, lastRowid, helpers] {
        sqlite3* db = openHelperConnection(path);
        for (;;) {
            qint64 k = 0;
            {
                std::unique_lock lock(shared.mutex);
                shared.changed.wait(lock, [&] {
                    return shared.stop || shared.next >= chunks ||
                           shared.next < shared.placed + 2 * helpers;
                });
                if (shared.stop || shared.next >= chunks)
                    break;
                k = shared.next++;
            }
            auto chunk = std::make_unique<Chunk>();
            chunk->failed = !db || !readChunk(db, last + k * kChunkRowids,
                                              std::min(lastRowid, last + (k + 1) * kChunkRowids),
                                              shared.stop, *chunk);
            const bool failed = chunk->failed;
            {
                const std::lock_guard lock(shared.mutex);
                shared.done[std::size_t(k)] = std::move(chunk);
            }
            shared.changed.notify_all();
            if (failed)
                break;
        }
        sqlite3_close_v2(db);
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    int hit = kNotAhead;
    for (qint64 k = 0; k < chunks && hit == kNotAhead; ++k) {
        std::unique_ptr<Chunk> chunk;
        {
            std::unique_lock lock(shared.mutex);
            shared.changed.wait(lock, [&] { return shared.done[std::size_t(k)] != nullptr; });
            chunk = std::move(shared.done[std::size_t(k)]);
            shared.placed = k + 1;
        }
        shared.changed.notify_all();
        if (chunk->failed)
            break; // the rows from here on are read here, which tells what went wrong
        appendChunk(*chunk);
        const int upTo = std::min(to, m_rows.size());
        if (scanned < upTo) {
            const int found = findIn(c, scanned, upTo, true, accept);
            scanned = upTo;
            if (found >= 0)
                hit = found;
        }
        if (hit == kNotAhead && scanned >= to)
            hit = -1;
    }
    {
        const std::lock_guard lock(shared.mutex);
        shared.stop = true;
    }
    shared.changed.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    // After the last run the rows read here end the reading: any added since, and the end.
    return hit;
}

} // namespace tessavel
