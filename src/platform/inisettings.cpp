#include "platform/inisettings.h"

#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QStringDecoder>

namespace tessavel {

namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One name for a section and a key, folded as sameName compares them.
QString indexKey(const QString& foldedSection, const QString& key)
{
    return foldedSection + QChar(0) + key.toCaseFolded();
}

// A line as text: UTF-8 where it is that, otherwise the single-byte text a hand edit in
// another editor leaves ("Caf\xe9" is "Café"). Either way the line's bytes stay in the file
// until the program changes its value.
QString decodeLine(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

// Every line break of a value as CR LF, the form the file gives back: a lone CR of a hand-edited
// line, or a program's lone LF, is the same line break.
QString sameBreaks(QString value)
{
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    value.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    value.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return value;
}

// The lines between the line breaks, the empty rest after a last break included.
QList<QByteArrayView> splitLines(QByteArrayView text)
{
    QList<QByteArrayView> lines;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf('\n', from);
        if (at < 0)
            break;
        lines.append(text.sliced(from, at - from));
        from = at + 1;
    }
    lines.append(text.sliced(from));
    return lines;
}

// What one line of the file is.
struct Line
{
    enum class Kind
    {
        Other, // blank, comment or anything that is no key
        Section,
        Key,
        // "=" at the very start: the value of the key above goes on after a line break. No
        // key can start so, and a reader that does not know the form skips the line.
        Continuation
    };
    Kind kind = Kind::Other;
    QString name; // the section's or the key's name
    QString value;
};

Line classify(QByteArrayView raw)
{
    if (raw.endsWith('\r'))
        raw.chop(1);
    const QString text = decodeLine(raw);
    const QStringView trimmed = QStringView(text).trimmed();
    Line line;
    if (text.startsWith(QLatin1Char('='))) {
        line.kind = Line::Kind::Continuation;
        line.value = sameBreaks(text.mid(1));
        return line;
    }
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) ||
        trimmed.startsWith(QLatin1Char('#')))
        return line;
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
        line.kind = Line::Kind::Section;
        line.name = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
        return line;
    }
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return line; // not a key line: kept as a hand edit left it
    line.name = QStringView(text).left(eq).trimmed().toString();
    if (line.name.isEmpty())
        return line;
    line.kind = Line::Kind::Key;
    line.value = sameBreaks(text.mid(eq + 1));
    return line;
}

// A key's line, and a line of its own for each line break of the value, each without its
// line break (the caller joins the lines).
QByteArray keyLines(const QString& key, const QString& value, bool crlf)
{
    const QStringList parts = sameBreaks(value).split(QLatin1String("\r\n"));
    QByteArray out = (key + QLatin1Char('=') + parts.first()).toUtf8();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        if (crlf)
            out += '\r';
        out += "\n=" + parts[i].toUtf8();
    }
    if (crlf)
        out += '\r';
    return out;
}

// Settings of this program take a few kilobytes: a file far larger is no settings file of
// its, and rewriting it at every change would hold the window up.
constexpr qint64 kLargestFile = 4 * 1024 * 1024;

// A new file takes the system's own line ends (CR LF on Windows, as its editors expect); a file
// that is there keeps those it has.
#ifdef Q_OS_WIN
constexpr bool kNewFileInCrLf = true;
#else
constexpr bool kNewFileInCrLf = false;
#endif

} // namespace

IniSettings::IniSettings(QString folder) : m_folder(std::move(folder)) {}

#ifndef Q_OS_WIN // inisettings_win.cpp
QString IniSettings::standardFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
#endif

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
    qsizetype last = -1; // the entry whose line was just read, which a continuation extends
    for (const QByteArrayView raw : splitLines(text)) {
        const Line line = classify(raw);
        if (line.kind == Line::Kind::Continuation && last >= 0) {
            entries[last].value += QLatin1String("\r\n") + line.value;
            continue;
        }
        last = -1;
        if (line.kind == Line::Kind::Section) {
            section = line.name;
            foldedSection = section.toCaseFolded();
        } else if (line.kind == Line::Kind::Key) {
            const QString k = indexKey(foldedSection, line.name);
            const auto it = index.constFind(k);
            if (it == index.cend()) {
                index.insert(k, entries.size());
                entries.append({section, line.name, line.value});
            } else {
                entries[*it].value = line.value; // the last of repeated keys wins
            }
            last = index.value(k);
        }
    }
    return entries;
}

QByteArray IniSettings::serialize(const QList<Entry>& entries)
{
    return apply(QByteArray(), entries);
}

QByteArray IniSettings::apply(const QByteArray& text, const QList<Entry>& changes)
{
    // Each change names a key once (a batch keeps the last value of each).
    QList<QByteArrayView> lines = splitLines(text);
    const bool endedWithBreak = !text.isEmpty() && text.endsWith('\n');
    if (text.isEmpty() || endedWithBreak)
        lines.removeLast(); // the empty rest after the last line break
    bool crlf = kNewFileInCrLf && lines.isEmpty();

    // Where each key stands (its last line, which is the one read) and where each section ends.
    QHash<QString, qsizetype> keyAt;
    QHash<QString, qsizetype> sectionEnd;
    QString foldedSection;
    QList<Line> kinds;
    QList<qsizetype> blockEnd(lines.size(), -1); // a key line's last continuation line
    kinds.reserve(lines.size());
    qsizetype key = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        crlf = crlf || lines[i].endsWith('\r');
        Line line = classify(lines[i]);
        if (line.kind == Line::Kind::Continuation && key >= 0) {
            kinds[key].value += QLatin1String("\r\n") + line.value;
            blockEnd[key] = i;
            sectionEnd.insert(foldedSection, i);
            kinds.append(Line());
            continue;
        }
        key = -1;
        if (line.kind == Line::Kind::Section) {
            foldedSection = line.name.toCaseFolded();
            sectionEnd.insert(foldedSection, i);
        } else if (line.kind == Line::Kind::Key) {
            keyAt.insert(indexKey(foldedSection, line.name), i);
            sectionEnd.insert(foldedSection, i);
            blockEnd[i] = i;
            key = i;
        }
        kinds.append(std::move(line));
    }

    QHash<qsizetype, QByteArray> replaced;
    QHash<qsizetype, QList<QByteArray>> addedAfter; // a section's new keys, after its end
    QList<QString> newSections;                     // folded, in the order first changed
    QHash<QString, QPair<QString, QList<QByteArray>>> newSectionKeys;
    for (const Entry& change : changes) {
        const QString folded = change.section.toCaseFolded();
        const auto at = keyAt.constFind(indexKey(folded, change.key));
        if (at != keyAt.cend()) {
            const Line& old = kinds[*at];
            // A line whose key and value are as they were keeps every byte it had.
            if (old.name != change.key || old.value != sameBreaks(change.value))
                replaced.insert(*at, keyLines(change.key, change.value, lines[*at].endsWith('\r')));
            continue;
        }
        const QByteArray line = keyLines(change.key, change.value, crlf);
        const auto end = sectionEnd.constFind(folded);
        if (end != sectionEnd.cend()) {
            addedAfter[*end].append(line);
        } else {
            if (!newSectionKeys.contains(folded)) {
                newSections.append(folded);
                newSectionKeys.insert(folded, {change.section, {}});
            }
            newSectionKeys[folded].second.append(line);
        }
    }

    QByteArray out;
    out.reserve(text.size() + 64 * changes.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto r = replaced.constFind(i);
        if (r != replaced.cend()) {
            out += *r; // the key's continuation lines go with its old value
            i = blockEnd[i];
        } else {
            out += lines[i];
        }
        if (i + 1 < lines.size() || endedWithBreak)
            out += '\n';
        const auto added = addedAfter.constFind(i);
        if (added != addedAfter.cend()) {
            if (i + 1 == lines.size() && !endedWithBreak)
                out += '\n';
            for (const QByteArray& line : *added)
                out += line + '\n';
        }
    }
    const QByteArray eol = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    for (const QString& folded : newSections) {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += '\n';
        if (!out.isEmpty())
            out += eol;
        const auto& [name, keys] = newSectionKeys[folded];
        out += '[' + name.toUtf8() + ']' + eol;
        for (const QByteArray& line : keys)
            out += line + '\n';
    }
    return out;
}

std::optional<QByteArray> IniSettings::load(const QString& app) const
{
    m_refusal.clear();
    const QString path = filePath(app);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return QByteArray();
    // A pipe would hold the start for good; a device or a folder is no settings file either.
    if (!info.isFile()) {
        m_refusal = QStringLiteral("%1 is not an ordinary file (it is a folder, a pipe, a "
                                   "device or a broken link), so it is neither read nor "
                                   "replaced.")
                        .arg(path);
        return std::nullopt;
    }
    if (info.size() > kLargestFile) {
        m_refusal = QStringLiteral("%1 is %2 MB, far larger than the settings of this program "
                                   "ever are (a few kilobytes), so it is left as it is and not "
                                   "read. Move it away to have your settings saved again.")
                        .arg(path)
                        .arg(info.size() / (1024 * 1024));
        return std::nullopt;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_refusal = QStringLiteral("%1 cannot be read: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // Read whole: a save keeps every line it does not change, and a part read would lose the rest.
    return f.readAll();
}

bool IniSettings::write(const QString& app, const QList<Entry>& changes)
{
    m_lastError.clear();
    const std::optional<QByteArray> text = load(app);
    if (!text) {
        m_lastError = m_refusal;
        return false;
    }
    const QByteArray updated = apply(*text, changes);
    if (updated == *text)
        return true;
    if (!QDir().mkpath(m_folder)) {
        m_lastError = QStringLiteral("The folder %1 cannot be made.").arg(m_folder);
        return false;
    }
    return writeFileReplacing(filePath(app), updated, &m_lastError);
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
    const std::optional<QByteArray> text = load(app);
    if (!text)
        return defaultValue;
    QString value = defaultValue;
    for (const Entry& e : parse(*text)) {
        if (sameName(e.section, section) && sameName(e.key, key))
            value = e.value;
    }
    return value;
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
        const auto changed = m_batchChanges.constFind(k);
        if (changed == m_batchChanges.cend()) {
            m_batchChanges.insert(k, m_batchChangeList.size());
            m_batchChangeList.append({section, key, value});
        } else {
            m_batchChangeList[*changed] = {section, key, value};
        }
        return true;
    }
    return write(app, {{section, key, value}});
}

void IniSettings::startBatchOn(const QString& app)
{
    m_batchApp = app;
    const std::optional<QByteArray> text = load(app);
    m_batchEntries = text ? parse(*text) : QList<Entry>();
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
        m_batchChanges.clear();
        m_batchChangeList.clear();
    }
}

bool IniSettings::endBatch()
{
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return true;
    const bool ok = m_batchChangeList.isEmpty() || write(m_batchApp, m_batchChangeList);
    m_batchApp.clear();
    m_batchEntries.clear();
    m_batchIndex.clear();
    m_batchChanges.clear();
    m_batchChangeList.clear();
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
