#include "output/textfile.h"

#include <QSaveFile>
#include <QStringEncoder>

namespace tessavel {

QByteArray toWindows1252(const QString& text, int* unmappable)
{
    QByteArray out;
    out.reserve(text.size());
    int bad = 0;
    QStringEncoder encoder("windows-1252");
    if (!encoder.isValid()) {
        // Without ICU's table, Latin-1 is the common part of the two code pages.
        for (const QChar c : text) {
            if (c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF))
                out.append(char(c.unicode()));
            else {
                out.append('?');
                ++bad;
            }
        }
    } else {
        // One character at a time, so that an unmappable one is replaced on its own (the
        // encoder marks it with 0x1A, a byte that must never reach the file as text).
        for (qsizetype i = 0; i < text.size(); ++i) {
            qsizetype len = 1;
            if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                len = 2;
            const QStringView one = QStringView(text).mid(i, len);
            const QByteArray bytes = encoder.encode(one);
            if (encoder.hasError() || (bytes == "\x1a" && one != u"\x1a")) {
                out.append('?');
                ++bad;
                // The ICU encoder keeps reporting the error after resetState(): without a
                // fresh one every later character would become '?' as well.
                encoder = QStringEncoder("windows-1252");
            } else {
                out.append(bytes);
            }
            i += len - 1;
        }
    }
    if (unmappable)
        *unmappable = bad;
    return out;
}

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // Never write in place: a direct write would destroy the old file if it failed half way.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Flushed here: QSaveFile's commit does not notice a buffered write that fails when it
    // flushes (a full disk), and would put an empty or short file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace tessavel
