#include "platform/inisettings.h"

#include "output/textfile.h"

#include <QDir>
#include <QFile>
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
    QString section;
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
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue; // not a key line: ignored, as a hand edit may leave
        const QString key = line.left(eq).trimmed().toString();
        if (key.isEmpty())
            continue;
        const QString value = unescapeValue(line.mid(eq + 1));
        bool replaced = false;
        for (Entry& e : entries) {
            if (sameName(e.section, section) && sameName(e.key, key)) {
                e.value = value; // the last of repeated keys wins
                replaced = true;
                break;
            }
        }
        if (!replaced)
            entries.append({section, key, value});
    }
    return entries;
}

QByteArray IniSettings::serialize(const QList<Entry>& entries)
{
    QList<QString> sections;
    for (const Entry& e : entries) {
        bool seen = false;
        for (const QString& s : sections)
            seen = seen || sameName(s, e.section);
        if (!seen)
            sections.append(e.section);
    }
    QString out;
    for (const QString& s : sections) {
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + s + QLatin1String("]\n");
        for (const Entry& e : entries) {
            if (sameName(e.section, s))
                out += e.key + QLatin1Char('=') + escapeValue(e.value) + QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

QList<IniSettings::Entry> IniSettings::load(const QString& app) const
{
    QFile f(filePath(app));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parse(f.read(4 * 1024 * 1024)); // a settings file is small; a huge one is not ours
}

bool IniSettings::write(const QString& app, const QList<Entry>& entries) const
{
    QDir().mkpath(m_folder);
    return writeFileReplacing(filePath(app), serialize(entries));
}

QString IniSettings::read(const QString& app, const QString& section, const QString& key,
                          const QString& defaultValue)
{
    const QList<Entry> entries = (m_batchDepth > 0 && sameName(app, m_batchApp)) ? m_batchEntries : load(app);
    for (const Entry& e : entries) {
        if (sameName(e.section, section) && sameName(e.key, key))
            return e.value;
    }
    return defaultValue;
}

bool IniSettings::save(const QString& app, const QString& section, const QString& key,
                       const QString& value)
{
    const bool batched = m_batchDepth > 0;
    if (batched && m_batchApp.isEmpty()) {
        m_batchApp = app;
        m_batchEntries = load(app);
    }
    QList<Entry> local;
    QList<Entry>& entries = batched && sameName(app, m_batchApp) ? m_batchEntries : (local = load(app));
    bool found = false;
    for (Entry& e : entries) {
        if (sameName(e.section, section) && sameName(e.key, key)) {
            e.key = key; // written under the spelling of this save
            e.value = value;
            found = true;
            break;
        }
    }
    if (!found)
        entries.append({section, key, value});
    if (&entries == &m_batchEntries) {
        m_batchDirty = true;
        return true;
    }
    return write(app, entries);
}

void IniSettings::beginBatch()
{
    if (m_batchDepth++ == 0) {
        m_batchApp.clear();
        m_batchEntries.clear();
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
    m_batchDirty = false;
    return ok;
}

} // namespace tessavel
