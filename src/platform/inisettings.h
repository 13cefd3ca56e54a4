#pragma once

#include "platform/platform.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tessavel {

// The settings store as one INI file per application in a folder ("vornik.ini"). Key and
// section names compare without regard to letter case. The file has no escapes: a value is
// the rest of its line after "=", blanks and backslashes included, and is written exactly as
// held. A line break, which no line can hold, starts a line of its own beginning with "=",
// which no key line can; such a value's line breaks read back as CR LF. A save changes only the
// lines of the keys whose value changed, and adds missing keys at the end of their section; every
// other line keeps its bytes, comments and odd encodings included. The file is replaced whole on
// every write, so a crash during a save leaves the previous file. A settings path that is no
// ordinary file (a pipe, a device, a folder) or is far too large to be one is refused: it
// reads as empty and every save fails with the reason.
class IniSettings final : public SettingsBackend
{
public:
    explicit IniSettings(QString folder);
    // The per-user configuration folder of the desktop.
    static QString standardFolder();

    QString read(const QString& app, const QString& section, const QString& key,
                 const QString& defaultValue) override;
    bool save(const QString& app, const QString& section, const QString& key,
              const QString& value) override;
    void beginBatch() override;
    bool endBatch() override;
    QString location(const QString& app) const override;
    QString lastError() const override;

    QString filePath(const QString& app) const;

    // The INI text form, exposed for tests and fuzzing.
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };
    static QList<Entry> parse(const QByteArray& text);
    static QByteArray serialize(const QList<Entry>& entries);
    // The file's text with the changes made: each key's (last) line replaced where its value
    // differs, new keys added at the end of their section, new sections at the end.
    static QByteArray apply(const QByteArray& text, const QList<Entry>& changes);

private:
    // The file's text (empty when there is none), or nothing when it is refused (m_refusal).
    std::optional<QByteArray> load(const QString& app) const;
    bool write(const QString& app, const QList<Entry>& changes);
    void startBatchOn(const QString& app);

    QString m_folder;
    int m_batchDepth = 0;
    QString m_batchApp;
    QList<Entry> m_batchEntries;
    QHash<QString, qsizetype> m_batchIndex; // folded section and key -> position in m_batchEntries
    QHash<QString, qsizetype> m_batchChanges; // folded section and key -> in m_batchChangeList
    QList<Entry> m_batchChangeList;           // the keys saved in this batch, in order
    QString m_lastError;
    mutable QString m_refusal;
};

} // namespace tessavel
