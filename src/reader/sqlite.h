#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sqlite3.h>

namespace tessavel::sql {

// One prepared statement, finalized when it goes out of scope. Every value is bound as a
// parameter: no text of the user's ever becomes part of the statement itself.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    QString error() const { return m_error; }

    void bind(int index, const QString& text);
    void bindNull(int index);
    void bind(int index, qint64 value);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();

    int columnType(int col) const { return sqlite3_column_type(m_stmt, col); }
    qint64 columnInt(int col) const { return sqlite3_column_int64(m_stmt, col); }
    double columnDouble(int col) const { return sqlite3_column_double(m_stmt, col); }
    QString columnText(int col) const;
    QByteArray columnBytes(int col) const;
    // The text of a field as SQLite holds it, valid until the next step: nothing is copied.
    QByteArrayView columnView(int col) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, col)) : QByteArrayView();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_error;
};

QString lastError(sqlite3* db);

// Makes a connection run only the program's own statements: a book is a file people pass
// around, and a trigger or view stored in it would otherwise run with every write or read.
// True when every switch took.
bool runOnlyOwnStatements(sqlite3* db);

} // namespace tessavel::sql
