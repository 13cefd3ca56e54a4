// The source text of a book, and how it becomes a book file.
//
// Source format
// -------------
// - UTF-8 text. A UTF-8 byte order mark at the very start is skipped. Lines end in LF or
//   CR LF.
// - Before the first section, empty lines and lines beginning with "#" are comments. Any
//   other text there is an error.
// - A section starts with a header line, written from the first column:
//       @@ section <number> page <page>
//   <number> is one token of non-blank characters, the section number shown to the reader
//   (for example 12); every section needs its own. <page> is a whole number from 1 to 320,
//   the printed page on which the section begins. Tokens are separated by blanks (spaces or
//   tabs); extra blanks are allowed, further text after the page number is not. Every line
//   beginning with "@@" is read as a header.
// - The lines after a header, up to the next header or the end of the file, are the text of
//   the section. They are kept exactly as written, leading blanks included, and joined with
//   CR LF. Empty (or all-blank) lines at the end of a section are dropped, so a blank line
//   may separate one section from the next header. A section must have some text.
// - The file must hold at least one section.
// Errors name the 1-based line they are on.
//
// Book file
// ---------
// An SQLite database with one table,
//     CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, note TEXT, roman TEXT,
//                           page INTEGER)
// holding one row per section in source order: ID 1, 2, 3, ..., note NULL, roman the section
// number, page the page number, body the text.

#include "bookimport.h"
#include "platform/filesystem.h"

#include "reader/edition.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace tessavel::bookimport {

namespace {

constexpr qint64 kFirstPage = 1;
constexpr qint64 kLastPage = kPages;

const QByteArray kBom("\xEF\xBB\xBF");
const QByteArray kHeaderMark("@@");

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isBlankLine(const QByteArray& line)
{
    for (const char c : line) {
        if (!isBlank(c))
            return false;
    }
    return true;
}

std::vector<QByteArray> tokens(const QByteArray& line)
{
    std::vector<QByteArray> out;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !isBlank(line[i]))
            ++i;
        if (i > start)
            out.push_back(line.mid(start, i - start));
    }
    return out;
}

// Only plain digits: "+5", " 5" or "5.0" are not page numbers.
std::optional<qint64> pageNumber(const QByteArray& token)
{
    if (token.isEmpty() || token.size() > 9)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : token) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < kFirstPage || value > kLastPage)
        return std::nullopt;
    return value;
}

QString quoted(const QByteArray& token)
{
    return QLatin1Char('"') + QString::fromUtf8(token) + QLatin1Char('"');
}

bool fail(ParseError* error, int line, const QString& message)
{
    if (error)
        *error = {line, message};
    return false;
}

// Reads "@@ section <number> page <page>"; on success fills roman and page.
bool parseHeader(const QByteArray& line, int lineNo, SourceSection* section, ParseError* error)
{
    const std::vector<QByteArray> t = tokens(line);
    if (t[0] != kHeaderMark)
        return fail(
            error, lineNo,
            QStringLiteral("a header must begin with \"@@ section\" (a blank after \"@@\")"));
    if (t.size() < 2 || t[1] != "section")
        return fail(error, lineNo, QStringLiteral("the header has no word \"section\""));
    if (t.size() < 3 || (t.size() == 4 && t[2] == "page"))
        return fail(error, lineNo, QStringLiteral("the header has no section number"));
    if (t.size() < 4)
        return fail(error, lineNo, QStringLiteral("the header has no page number"));
    if (t[3] != "page")
        return fail(
            error, lineNo,
            QStringLiteral("the header has %1 where the word \"page\" belongs").arg(quoted(t[3])));
    if (t.size() < 5)
        return fail(error, lineNo, QStringLiteral("the header has no page number"));
    const std::optional<qint64> page = pageNumber(t[4]);
    if (!page)
        return fail(
            error, lineNo,
            QStringLiteral("the page %1 is not a whole number from %2 to %3")
                .arg(quoted(t[4]), QString::number(kFirstPage), QString::number(kLastPage)));
    if (t.size() > 5)
        return fail(error, lineNo,
                    QStringLiteral("unexpected text %1 after the page number").arg(quoted(t[5])));
    section->roman = QString::fromUtf8(t[2]);
    section->page = page;
    section->line = lineNo;
    return true;
}

// Turns the gathered lines into the section's body; false when there is no text.
bool finishSection(SourceSection* section, std::vector<QString>* lines)
{
    while (!lines->empty() && lines->back().trimmed().isEmpty())
        lines->pop_back();
    if (lines->empty())
        return false;
    QString body;
    for (std::size_t i = 0; i < lines->size(); ++i) {
        if (i > 0)
            body += QLatin1String("\r\n");
        body += (*lines)[i];
    }
    section->body = body;
    lines->clear();
    return true;
}

} // namespace

bool parseSource(const QByteArray& data, std::vector<SourceSection>* sections, ParseError* error)
{
    std::vector<SourceSection> out;
    QHash<QString, int> headerLineOf; // section number -> line of its header
    std::vector<QString> text;        // lines of the section being read
    bool inSection = false;

    const qsizetype start = data.startsWith(kBom) ? kBom.size() : 0;
    const qsizetype end = data.size();
    int lineNo = 0;

    auto closeSection = [&]() {
        if (!inSection)
            return true;
        if (!finishSection(&out.back(), &text))
            return fail(error, out.back().line,
                        QStringLiteral("section %1 has no text").arg(out.back().roman));
        return true;
    };

    for (qsizetype pos = start; pos < end;) {
        qsizetype nl = data.indexOf('\n', pos);
        if (nl < 0)
            nl = end;
        QByteArray line = data.mid(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (line.endsWith('\r'))
            line.chop(1);

        // Each line is decoded on its own, so the error can name it; a BOM inside the
        // file is kept as a character rather than silently dropped.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                         QStringConverter::Flag::ConvertInitialBom);
        const QString decoded = decoder(line);
        if (decoder.hasError())
            return fail(error, lineNo, QStringLiteral("the line is not valid UTF-8 text"));

        if (line.startsWith(kHeaderMark)) {
            if (!closeSection())
                return false;
            SourceSection section;
            if (!parseHeader(line, lineNo, &section, error))
                return false;
            const auto earlier = headerLineOf.constFind(section.roman);
            if (earlier != headerLineOf.constEnd())
                return fail(error, lineNo,
                            QStringLiteral("section %1 was already used on line %2")
                                .arg(section.roman, QString::number(*earlier)));
            headerLineOf.insert(section.roman, lineNo);
            out.push_back(std::move(section));
            inSection = true;
        } else if (inSection) {
            text.push_back(decoded);
        } else if (!line.isEmpty() && !line.startsWith('#') && !isBlankLine(line)) {
            return fail(error, lineNo,
                        QStringLiteral("text before the first section header (comments "
                                       "begin with \"#\")"));
        }
    }
    if (!closeSection())
        return false;
    if (out.empty())
        return fail(error, qMax(lineNo, 1),
                    lineNo == 0 ? QStringLiteral("the file is empty")
                                : QStringLiteral("the file holds no section headers"));
    if (sections)
        *sections = std::move(out);
    return true;
}

namespace {

// Owns a connection; closing is done explicitly where its result matters.
class Connection final
{
public:
    Connection() = default;
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3** out() { return &m_db; }
    sqlite3* get() const { return m_db; }
    bool close()
    {
        const int rc = sqlite3_close(m_db);
        if (rc == SQLITE_OK)
            m_db = nullptr;
        return rc == SQLITE_OK;
    }

    // Only the importer's own statements run on the file it writes, whatever it came to hold.
    bool runOnlyOwnStatements()
    {
        int now = -1;
        bool ok = true;
        for (const auto& [option, value] : {std::pair{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                            std::pair{SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                            std::pair{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                            std::pair{SQLITE_DBCONFIG_DEFENSIVE, 1}})
            ok = ok && sqlite3_db_config(m_db, option, value, &now) == SQLITE_OK && now == value;
        return ok;
    }

private:
    sqlite3* m_db = nullptr;
};

class Statement final
{
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt** out() { return &m_stmt; }
    sqlite3_stmt* get() const { return m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

QString sqliteError(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

bool exec(sqlite3* db, const char* sql, QString* why)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *why = sqliteError(db);
    return false;
}

bool bindText(sqlite3_stmt* st, int index, const QByteArray& utf8)
{
    return sqlite3_bind_text64(st, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool fillDatabase(sqlite3* db, const std::vector<SourceSection>& sections, QString* why)
{
    if (!exec(db,
              "CREATE TABLE tblMain (ID INTEGER PRIMARY KEY, body TEXT, note TEXT, roman TEXT, "
              "page INTEGER)",
              why))
        return false;
    if (!exec(db, "BEGIN", why))
        return false;
    Statement insert;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO tblMain (ID, body, note, roman, page) "
                           "VALUES (?1, ?2, NULL, ?3, ?4)",
                           -1, insert.out(), nullptr) != SQLITE_OK) {
        *why = sqliteError(db);
        return false;
    }
    sqlite3_stmt* st = insert.get();
    sqlite3_int64 id = 0;
    for (const SourceSection& s : sections) {
        ++id;
        sqlite3_reset(st);
        const bool bound =
            sqlite3_bind_int64(st, 1, id) == SQLITE_OK && bindText(st, 2, s.body.toUtf8()) &&
            bindText(st, 3, s.roman.toUtf8()) &&
            (s.page ? sqlite3_bind_int64(st, 4, *s.page) : sqlite3_bind_null(st, 4)) == SQLITE_OK;
        if (!bound || sqlite3_step(st) != SQLITE_DONE) {
            *why = sqliteError(db);
            return false;
        }
    }
    return exec(db, "COMMIT", why);
}

// Creates an empty file of a name not yet taken beside the destination. A plain exclusive
// create (not a private temporary file) so the book gets the usual permissions.
QString createTemporaryBeside(const QString& path, QString* why)
{
    const QString base =
        path + QStringLiteral(".tmp-") + QString::number(QCoreApplication::applicationPid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate =
            attempt == 0 ? base : base + QLatin1Char('-') + QString::number(attempt);
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        if (!file.exists()) {
            *why = file.errorString();
            return {};
        }
    }
    *why = QStringLiteral("no free name for a temporary file");
    return {};
}

void removeTemporary(const QString& tmp)
{
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-journal"));
}

} // namespace

bool writeBook(const QString& path, const std::vector<SourceSection>& sections, QString* error)
{
    auto failWith = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };

    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return failWith(
            QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder)));

    QString why;
    const QString tmp = createTemporaryBeside(path, &why);
    if (tmp.isEmpty())
        return failWith(QStringLiteral("cannot create a file in %1: %2")
                            .arg(QDir::toNativeSeparators(folder), why));

    {
        Connection db;
        const int rc =
            sqlite3_open_v2(tmp.toUtf8().constData(), db.out(), SQLITE_OPEN_READWRITE, nullptr);
        bool ok = rc == SQLITE_OK;
        if (!ok)
            why = sqliteError(db.get());
        if (ok && !db.runOnlyOwnStatements()) {
            why = QStringLiteral("the database engine cannot switch off stored triggers and views");
            ok = false;
        }
        ok = ok && fillDatabase(db.get(), sections, &why);
        if (ok && !db.close()) {
            why = sqliteError(db.get());
            ok = false;
        }
        if (!ok) {
            db.close();
            removeTemporary(tmp);
            return failWith(QStringLiteral("cannot write the book: %1").arg(why));
        }
    }

    // Replaced in one step: readers see the old book or the new one, never a mixture.
    if (!replaceByRename(tmp, path, &why)) {
        removeTemporary(tmp);
        return failWith(
            QStringLiteral("cannot replace %1: %2").arg(QDir::toNativeSeparators(path), why));
    }
    return true;
}

} // namespace tessavel::bookimport
