#pragma once

#include "platform/platform.h"

#include <QHash>
#include <QList>
#include <QString>

namespace tessavel {

// The settings store as one INI file per application in a folder ("vornik.ini"). Key and
// section names compare without regard to letter case. Values keep every character: leading
// and trailing blanks stay, and line breaks and backslashes are escaped. The file is replaced
// whole on every write, so a crash during a save leaves the previous file.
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

private:
    QList<Entry> load(const QString& app) const;
    bool write(const QString& app, const QList<Entry>& entries);
    void startBatchOn(const QString& app);

    QString m_folder;
    int m_batchDepth = 0;
    QString m_batchApp;
    QList<Entry> m_batchEntries;
    QHash<QString, qsizetype> m_batchIndex; // folded section and key -> position in m_batchEntries
    bool m_batchDirty = false;
    QString m_lastError;
};

} // namespace tessavel
