#pragma once

// Files as another program or the system leaves them, for the tests of files that misbehave.

#include <QByteArray>
#include <QString>

struct sqlite3;

namespace tessavel::test {

// The whole file; empty when it cannot be read.
QByteArray readAll(const QString& path);

// Another program holding a write transaction on the book file, for as long as it lives.
class WriterHoldingLock final
{
public:
    explicit WriterHoldingLock(const QString& path);
    ~WriterHoldingLock() { release(); }
    WriterHoldingLock(const WriterHoldingLock&) = delete;
    WriterHoldingLock& operator=(const WriterHoldingLock&) = delete;
    bool ok() const { return m_ok; }
    void release();

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

// The book file made unwritable. The tests run as root, for whom file modes do not count:
// the immutable attribute stops root too, where the file system has it.
class ImmutableFile final
{
public:
    explicit ImmutableFile(const QString& path);
    ~ImmutableFile() { release(); }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    bool ok() const { return m_ok; }
    void release();

private:
    QString m_path;
    bool m_ok = false;
};

} // namespace tessavel::test
