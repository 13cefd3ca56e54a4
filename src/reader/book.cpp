#include "reader/book.h"
#include "reader/sqlite.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

#include <sqlite3.h>

#include <sys/stat.h>

namespace tessavel {

namespace {

const char* const kSelectAll = "SELECT ID, body, note, roman, page, rowid FROM tblMain";
// A table made WITHOUT ROWID has none: its primary key ID, unique and never Null, stands in.
constexpr qint64 kNoRowid = std::numeric_limits<qint64>::min();
const char* const kSelectAllWithoutRowid = "SELECT ID, body, note, roman, page, ID FROM tblMain";
constexpr int kBusyTimeoutMs = 1500;

std::optional<qint64> pageOf(const sql::Statement& st, int col)
{
    switch (st.columnType(col)) {
    case SQLITE_INTEGER:
        return st.columnInt(col);
    case SQLITE_FLOAT:
        return qint64(st.columnDouble(col));
    case SQLITE_NULL:
        return std::nullopt;
    default: {
        bool ok = false;
        const qint64 v = st.columnText(col).trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    }
}

bool containsFolded(const QString& haystack, const QString& needle)
{
    return haystack.toCaseFolded().contains(needle.toCaseFolded());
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
    std::unique_ptr<Book> book(new Book);
    book->m_path = localPath;
    // Shared and read-write, but never created: a missing path must not become an empty book.
    const int rc = sqlite3_open_v2(QFile::encodeName(localPath).constData(), &book->m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = {BookOpenError::Kind::Unreadable,
                      book->m_db ? sql::lastError(book->m_db) : QStringLiteral("It cannot be opened.")};
        return nullptr;
    }
    sqlite3_busy_timeout(book->m_db, kBusyTimeoutMs);
    struct stat st {};
    if (::stat(QFile::encodeName(localPath).constData(), &st) == 0) {
        book->m_device = quint64(st.st_dev);
        book->m_inode = quint64(st.st_ino);
    }
    if (!book->load(error))
        return nullptr;
    return book;
}

bool Book::load(BookOpenError* error)
{
    {
        const sql::Statement probe(m_db, "SELECT rowid FROM tblMain");
        m_withoutRowid = !probe.ok() && probe.error().contains(QLatin1String("no such column"));
    }
    sql::Statement st(m_db, m_withoutRowid ? kSelectAllWithoutRowid : kSelectAll);
    if (!st.ok()) {
        const int code = sqlite3_extended_errcode(m_db) & 0xff;
        QString why = st.error();
        BookOpenError::Kind kind = BookOpenError::Kind::NotABook;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
            kind = BookOpenError::Kind::Locked;
            why = QStringLiteral("Another program is using the file.");
        } else if (code == SQLITE_NOTADB)
            why = QStringLiteral("It is not a book database (the file is not a database).");
        else if (why.contains(QLatin1String("no such table")))
            why = QStringLiteral("It holds no table tblMain.");
        else if (why.contains(QLatin1String("no such column")))
            why = QStringLiteral("Its table tblMain lacks a field: ") +
                  why.section(QLatin1Char(':'), 1).trimmed() + QLatin1Char('.');
        else if (code == SQLITE_CANTOPEN || code == SQLITE_IOERR || code == SQLITE_CORRUPT)
            kind = BookOpenError::Kind::Unreadable;
        if (error)
            *error = {kind, why};
        return false;
    }
    std::vector<BookRecord> records;
    records.reserve(expectedRows());
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        BookRecord r;
        r.id = st.columnInt(0);
        r.bodyUtf8 = st.columnBytes(1);
        r.noteIsNull = st.columnType(2) == SQLITE_NULL;
        r.note = st.columnText(2);
        r.roman = st.columnText(3);
        r.page = pageOf(st, 4);
        // Without rowids only a whole-number ID addresses its row: 1.5 would find row 1.
        r.rowid = st.columnType(5) == SQLITE_INTEGER ? st.columnInt(5) : kNoRowid;
        records.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(m_db) & 0xff;
        if (error)
            *error = code == SQLITE_BUSY || code == SQLITE_LOCKED
                         ? BookOpenError{BookOpenError::Kind::Locked,
                                         QStringLiteral("Another program is using the file.")}
                         : BookOpenError{BookOpenError::Kind::Unreadable,
                                         QStringLiteral("It cannot be read: ") + st.error()};
        return false;
    }
    if (records.capacity() > records.size() + records.size() / 4 + 64)
        records.shrink_to_fit(); // rowids with gaps: the hint was too large
    m_records = std::move(records);
    m_bodyIndex.clear();
    m_dataVersion = dataVersion();
    // Every record is in memory now: the pages SQLite cached while reading them would only
    // add to the program's footprint.
    sqlite3_db_release_memory(m_db);
    return true;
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
    // load() replaces the records only once it has read all of them, so nothing needs copying.
    return load(nullptr);
}

bool Book::stillTheOpenedFile() const
{
    struct stat st {};
    return ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && quint64(st.st_dev) == m_device &&
           quint64(st.st_ino) == m_inode;
}

bool Book::writeNote(int row, const QString& note, QString* error)
{
    if (row < 0 || row >= rowCount()) {
        if (error)
            *error = QStringLiteral("The section is no longer in the book.");
        return false;
    }
    const BookRecord& r = m_records[std::size_t(row)];
    const std::optional<QString> read =
        r.noteIsNull ? std::nullopt : std::optional<QString>(r.note);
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
            *error = QStringLiteral("The book file %1 has been moved, replaced or deleted since the "
                                    "program opened it.")
                         .arg(m_path);
        return NoteWriteResult::Failed;
    }
    if (row < 0 || row >= rowCount()) {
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
    BookRecord& r = m_records[std::size_t(row)];
    auto remember = [&r](const std::optional<QString>& value) {
        r.noteIsNull = !value;
        r.note = value.value_or(QString());
    };
    if (r.rowid == kNoRowid)
        return fail(QStringLiteral("The section cannot be told apart from the others in the book "
                                   "file (its ID is not a whole number)."));
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sql::lastError(m_db));
    // The row by its rowid: an ID of 1.5 or Null, or one that another row shares, must not
    // send the note to another section. The check and the write share the transaction, so no
    // other writer can come between them.
    std::optional<QString> current;
    {
        sql::Statement st(m_db, m_withoutRowid ? "SELECT note FROM tblMain WHERE ID = ?1"
                                               : "SELECT note FROM tblMain WHERE rowid = ?1");
        if (!st.ok())
            return fail(st.error());
        st.bind(1, r.rowid);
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
        st.bind(2, r.rowid);
        if (st.step() != SQLITE_DONE)
            return fail(st.error());
        if (sqlite3_changes(m_db) != 1)
            return fail(QStringLiteral("The section is no longer in the book file."));
    }
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(sql::lastError(m_db));
    restoreWait();
    // m_dataVersion stays: a commit of this connection does not change it, and taking the
    // value now would hide what other programs committed before.
    remember(note);
    return NoteWriteResult::Written;
}

bool Book::rereadNote(int row, std::optional<QString>* note)
{
    if (row < 0 || row >= rowCount() || !stillTheOpenedFile())
        return false;
    BookRecord& r = m_records[std::size_t(row)];
    if (r.rowid == kNoRowid)
        return false;
    sql::Statement st(m_db, m_withoutRowid ? "SELECT note FROM tblMain WHERE ID = ?1"
                                           : "SELECT note FROM tblMain WHERE rowid = ?1");
    if (!st.ok())
        return false;
    st.bind(1, r.rowid);
    if (st.step() != SQLITE_ROW)
        return false;
    r.noteIsNull = st.columnType(0) == SQLITE_NULL;
    r.note = r.noteIsNull ? QString() : st.columnText(0);
    if (note)
        *note = r.noteIsNull ? std::nullopt : std::optional<QString>(r.note);
    return true;
}

const TextIndex& Book::bodyIndex()
{
    if (!m_bodyIndex.isBuilt())
        m_bodyIndex.buildUtf8(m_records.size(),
                              [this](std::size_t row) -> const QByteArray& { return m_records[row].bodyUtf8; });
    return m_bodyIndex;
}

bool Book::atomMatches(int row, const Condition& c)
{
    const BookRecord& r = m_records[std::size_t(row)];
    switch (c.kind()) {
    case Condition::Kind::PageEquals:
        return r.page && *r.page == c.number();
    case Condition::Kind::RomanEquals:
        return r.roman.compare(c.value(), Qt::CaseInsensitive) == 0;
    case Condition::Kind::IdEquals:
        return r.id == c.number();
    case Condition::Kind::BodyContains:
        return bodyIndex().contains(row, TextIndex::fold(c.value()));
    case Condition::Kind::NoteContains:
        return !r.noteIsNull && containsFolded(r.note, c.value());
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
    const std::size_t n = m_records.size();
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
    to = std::min(to, rowCount());
    if (c.kind() == Condition::Kind::BodyContains) {
        const QByteArray needle = TextIndex::fold(c.value());
        return forward ? bodyIndex().findForward(needle, from, to, accept)
                       : bodyIndex().findBackward(needle, from, to, accept);
    }
    // A note search folds the needle once, not once per record.
    const QString needle = c.value().toCaseFolded();
    auto test = [&](int row) {
        if (c.kind() == Condition::Kind::NoteContains) {
            const BookRecord& r = m_records[std::size_t(row)];
            return !r.noteIsNull && r.note.toCaseFolded().contains(needle);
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

} // namespace tessavel
