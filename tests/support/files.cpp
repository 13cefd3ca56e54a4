#include "files.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

namespace tessavel::test {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

WriterHoldingLock::WriterHoldingLock(const QString& path)
{
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK)
        m_ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void WriterHoldingLock::release()
{
    if (m_db) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

ImmutableFile::ImmutableFile(const QString& path) : m_path(path)
{
    m_ok = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    if (!m_ok)
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // Asked of the system: root under Wine writes into a file marked read-only all the same.
    QFile probe(m_path);
    m_ok = m_ok || !probe.open(QIODevice::ReadWrite);
}

void ImmutableFile::release()
{
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace tessavel::test
