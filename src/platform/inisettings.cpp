#include "platform/inisettings.h"

#include "output/textfile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

namespace tessavel {

namespace {

QString escapeValue(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (const QChar c : v) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeValue(QStringView v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar n = v[++i];
            out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('r') ? QChar(u'\r') : n;
        } else {
            out += c;
        }
    }
    return out;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One name for a section and a key, folded as sameName compares them.
QString indexKey(const QString& foldedSection, const QString& key)
{
    return foldedSection + QChar(0) + key.toCaseFolded();
}

} // namespace

IniSettings::IniSettings(QString folder) : m_folder(std::move(folder)) {}

QString IniSettings::standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString IniSettings::filePath(const QString& app) const
{
    return QDir(m_folder).filePath(app + QLatin1String(".ini"));
}

QList<IniSettings::Entry> IniSettings::parse(const QByteArray& text)
{
    QList<Entry> entries;
    // Repeated keys are found through an index, so a large file is read in one pass.
    QHash<QString, qsizetype> index;
    QString section;
    QString foldedSection;
    const QString all = QString::fromUtf8(text);
    const QList<QStringView> lines = QStringView(all).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
            trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
            foldedSection = section.toCaseFolded();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue; // not a key line: ignored, as a hand edit may leave
        const QString key = line.left(eq).trimmed().toString();
        if (key.isEmpty())
            continue;
        const QString value = unescapeValue(line.mid(eq + 1));
        const QString k = indexKey(foldedSection, key);
        const auto it = index.constFind(k);
        if (it == index.cend()) {
            index.insert(k, entries.size());
            entries.append({section, key, value});
        } else {
            entries[*it].value = value; // the last of repeated keys wins
        }
    }
    return entries;
}

QByteArray IniSettings::serialize(const QList<Entry>& entries)
{
    // Sections in the order they first appear, each with its keys in their order.
    QHash<QString, qsizetype> sectionIndex;
    QList<QList<const Entry*>> sections;
    for (const Entry& e : entries) {
        const QString folded = e.section.toCaseFolded();
        auto it = sectionIndex.constFind(folded);
        if (it == sectionIndex.cend()) {
            it = sectionIndex.insert(folded, sections.size());
            sections.append(QList<const Entry*>());
        }
        sections[*it].append(&e);
    }
    QString out;
    for (const QList<const Entry*>& s : sections) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + s.constFirst()->section + QLatin1String("]\n");
        for (const Entry* e : s)
            out += e->key + QLatin1Char('=') + escapeValue(e->value) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

QList<IniSettings::Entry> IniSettings::load(const QString& app) const
{
    QFile f(filePath(app));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Read whole: the store is written back on every change, and a part read would lose the rest.
    return parse(f.readAll());
}

bool IniSettings::write(const QString& app, const QList<Entry>& entries)
{
    m_lastError.clear();
    if (!QDir().mkpath(m_folder)) {
        m_lastError = QStringLiteral("The folder %1 cannot be made.").arg(m_folder);
        return false;
    }
    return writeFileReplacing(filePath(app), serialize(entries), &m_lastError);
}

QString IniSettings::read(const QString& app, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    if (m_batchDepth > 0) {
        // A batch reads the file once: loading the settings reads some fifty keys.
        if (m_batchApp.isEmpty())
            startBatchOn(app);
        if (sameName(app, m_batchApp)) {
            const auto it = m_batchIndex.constFind(indexKey(section.toCaseFolded(), key));
            return it == m_batchIndex.cend() ? defaultValue : m_batchEntries[*it].value;
        }
    }
    for (const Entry& e : load(app)) {
        if (sameName(e.section, section) && sameName(e.key, key))
            return e.value;
    }
    return defaultValue;
}

bool IniSettings::save(const QString& app, const QString& section, const QString& key,
                       const QString& value)
{
    if (m_batchDepth > 0 && m_batchApp.isEmpty())
        startBatchOn(app);
    if (m_batchDepth > 0 && sameName(app, m_batchApp)) {
        const QString k = indexKey(section.toCaseFolded(), key);
        const auto it = m_batchIndex.constFind(k);
        if (it == m_batchIndex.cend()) {
            m_batchIndex.insert(k, m_batchEntries.size());
            m_batchEntries.append({section, key, value});
        } else {
            Entry& e = m_batchEntries[*it];
            e.key = key; // written under the spelling of this save
            e.value = value;
        }
        m_batchDirty = true;
        return true;
    }
    QList<Entry> entries = load(app);
    bool found = false;
    for (Entry& e : entries) {
        if (sameName(e.section, section) && sameName(e.key, key)) {
            e.key = key;
            e.value = value;
            found = true;
            break;
        }
    }
    if (!found)
        entries.append({section, key, value});
    return write(app, entries);
}

void IniSettings::startBatchOn(const QString& app)
{
    m_batchApp = app;
    m_batchEntries = load(app);
    m_batchIndex.clear();
    for (qsizetype i = 0; i < m_batchEntries.size(); ++i)
        m_batchIndex.insert(
            indexKey(m_batchEntries[i].section.toCaseFolded(), m_batchEntries[i].key), i);
}

void IniSettings::beginBatch()
{
    if (m_batchDepth++ == 0) {
        m_batchApp.clear();
        m_batchEntries.clear();
        m_batchIndex.clear();
        m_batchDirty = false;
    }
}

bool IniSettings::endBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return true;
    const bool ok = !m_batchDirty || write(m_batchApp, m_batchEntries);
    m_batchApp.clear();
    m_batchEntries.clear();
    m_batchIndex.clear();
    m_batchDirty = false;
    return ok;
}

QString IniSettings::location(const QString& app) const
{
    return filePath(app);
}

QString IniSettings::lastError() const
{
    return m_lastError;
}

} // namespace tessavel
