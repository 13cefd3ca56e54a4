/*
 * Wraps SQLite's prepared statements and restricts what a connection may run. A Statement is
 * prepared on construction; callers check ok(), bind values, then step and read the columns of
 * each row. Error text is copied when a call fails, because later calls on the connection can
 * replace it.
 */
#include "reader/sqlite.h"

namespace tessavel::sql {

Statement::Statement(sqlite3* db, const char* sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
        m_error = lastError(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement()
{
    // Finalizing a null statement does nothing, so a failed prepare needs no special case.
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLite binds NULL when the data pointer is null, even with size 0: an empty text must
    // stay an empty text, so point at the array's own terminator.
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

void Statement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

int Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_error = lastError(m_db);
    return rc;
}

QString Statement::columnText(int col) const
{
    // The text is asked for before its size, since this call may convert the value and the size
    // must be that of the converted text. NULL gives a null string, empty text an empty one.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    const int n = sqlite3_column_bytes(m_stmt, col);
    return p ? QString::fromUtf8(p, n) : QString();
}

QByteArray Statement::columnBytes(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    const int n = sqlite3_column_bytes(m_stmt, col);
    return p ? QByteArray(p, n) : QByteArray();
}

bool runOnlyOwnStatements(sqlite3* db)
{
    struct Switch
    {
        int option;
        int value;
    };
    bool ok = db != nullptr;
    for (const Switch s :
         {Switch{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, Switch{SQLITE_DBCONFIG_ENABLE_VIEW, 0},
          Switch{SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0}, Switch{SQLITE_DBCONFIG_DEFENSIVE, 1}}) {
        // SQLite writes the resulting setting here; -1 matches neither wanted value. After one
        // failure the remaining switches are not tried, and those already set stay set.
        int now = -1;
        ok = ok && sqlite3_db_config(db, s.option, s.value, &now) == SQLITE_OK && now == s.value;
    }
    return ok;
}

QString lastError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

} // namespace tessavel::sql
