// Whatever another program stored in tblMain, of any type in any field: the book opens or is
// refused, moves, pages, finds and queries without undefined behaviour, and a note written
// changes that row's note and nothing else in the file.
//
// Input: byte 0 picks the table's declaration (typed fields or none) and the row to write a
// note to; then per row and field a type byte (NULL, INTEGER, REAL, TEXT, BLOB) and its value:
// 8 bytes for a number, a length byte and that many bytes for a text or blob. The two top
// bits of byte 0 plant SQL in the file: a trigger on note writes that changes other rows, one
// that refuses every write, or tblMain as a view with an INSTEAD OF trigger (refused at open).
#include "reader/book.h"
#include "reader/page.h"
#include "reader/recordset.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tessavel;

namespace {

struct Reader
{
    const std::uint8_t* p;
    std::size_t n;
    bool empty() const { return n == 0; }
    std::uint8_t byte()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    std::string bytes(std::size_t count)
    {
        count = std::min(count, n);
        std::string s(reinterpret_cast<const char*>(p), count);
        p += count;
        n -= count;
        return s;
    }
};

// One stored value, compared by type and bytes: what a file holds, not what it means.
struct Value
{
    int type = SQLITE_NULL;
    std::string bytes;
    bool operator==(const Value&) const = default;
};

using Table = std::vector<std::vector<Value>>; // rows by rowid, five fields each

bool bindValue(sqlite3_stmt* st, int index, Reader& in)
{
    switch (in.byte() % 5) {
    case 0:
        return sqlite3_bind_null(st, index) == SQLITE_OK;
    case 1: {
        std::int64_t v = 0;
        const std::string b = in.bytes(8);
        std::memcpy(&v, b.data(), b.size());
        return sqlite3_bind_int64(st, index, v) == SQLITE_OK;
    }
    case 2: {
        double d = 0;
        const std::string b = in.bytes(8);
        std::memcpy(&d, b.data(), b.size());
        return sqlite3_bind_double(st, index, d) == SQLITE_OK;
    }
    case 3: {
        const std::string t = in.bytes(in.byte());
        return sqlite3_bind_text(st, index, t.data(), int(t.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default: {
        const std::string b = in.bytes(in.byte());
        return sqlite3_bind_blob(st, index, b.data(), int(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

Table readTable(const QString& path)
{
    Table t;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, body, note, roman, page FROM tblMain ORDER BY rowid", -1,
                       &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        std::vector<Value> row;
        for (int c = 0; c < 5; ++c) {
            Value v;
            v.type = sqlite3_column_type(st, c);
            if (v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT)
                v.bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            else if (v.type != SQLITE_NULL) {
                const void* b = sqlite3_column_blob(st, c);
                v.bytes.assign(static_cast<const char*>(b),
                               std::size_t(sqlite3_column_bytes(st, c)));
            }
            row.push_back(std::move(v));
        }
        t.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_storedvalues";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    Reader in{data, size};
    const std::uint8_t head = in.byte();
    const bool typed = head & 1;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("fuzz.mdb"));
    QFile::remove(path);
    {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
            std::abort();
        // Typed fields convert what they can (text "12" in page becomes 12); untyped ones keep
        // every value as it was given, an ID of any type included.
        sqlite3_exec(db,
                     typed ? "CREATE TABLE tblMain (ID INTEGER, body TEXT, note TEXT, roman TEXT, "
                             "page INTEGER)"
                           : "CREATE TABLE tblMain (ID, body, note, roman, page)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tblMain VALUES (?1, ?2, ?3, ?4, ?5)", -1, &st, nullptr);
        for (int row = 0; row < 12 && !in.empty(); ++row) {
            sqlite3_reset(st);
            for (int c = 1; c <= 5; ++c)
                bindValue(st, c, in);
            sqlite3_step(st);
        }
        sqlite3_finalize(st);
        static const char* const planted[] = {
            nullptr,
            "CREATE TRIGGER wipe AFTER UPDATE OF note ON tblMain BEGIN UPDATE tblMain SET "
            "note='WIPED' WHERE rowid<>new.rowid; INSERT INTO tblMain(body,roman,page) "
            "VALUES('planted','999',1); END;",
            "CREATE TRIGGER stop BEFORE UPDATE ON tblMain BEGIN SELECT RAISE(ABORT,'no'); END;",
            "ALTER TABLE tblMain RENAME TO t; CREATE VIEW tblMain AS SELECT * FROM t; CREATE "
            "TRIGGER w INSTEAD OF UPDATE ON tblMain BEGIN UPDATE t SET note='WIPED'; END;"};
        if (const char* sql = planted[head >> 6])
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const bool isView = (head >> 6) == 3;
    const Table before = readTable(path);

    auto book = Book::open(path);
    if (book && isView)
        std::abort(); // a view is no table of sections, whatever it shows
    if (!book)
        return 0;
    RecordSet rs(book.get());
    rs.refresh();
    for (; !rs.eof(); rs.moveNext()) {
        for (const char16_t* f : {u"ID", u"body", u"note", u"roman", u"page"})
            (void)rs.field(QStringView(f));
        (void)composePage(rs, 10);
    }
    rs.moveFirst();
    const QString probe = QString::fromUtf8(reinterpret_cast<const char*>(data),
                                            qsizetype(std::min<std::size_t>(size, 3)));
    rs.findFirst(Condition::pageEquals(head));
    rs.findFirst(Condition::romanEquals(probe));
    rs.findFirst(Condition::idEquals(head));
    rs.findNext(Condition::bodyContains(probe));
    rs.findLast(Condition::noteContains(probe));
    rs.setRecordSource(RecordSource::where(
        Condition::anyOf({Condition::bodyContains(probe), Condition::pageEquals(head)})));
    rs.refresh();
    rs.moveLast();
    (void)rs.recordCount();

    if (book->rowCount() == 0)
        return 0;
    const int row = (head >> 1) % book->rowCount();
    const QString note = QStringLiteral("note \u00e9 %1").arg(head);
    if (!book->writeNote(row, note))
        return 0; // refused is fine; a wrong write is not
    // The planted triggers never run: the write changes that one row and nothing else.
    Table expected = before;
    expected[std::size_t(row)][2] = Value{SQLITE_TEXT, note.toStdString()};
    if (readTable(path) != expected)
        std::abort();
    return 0;
}
