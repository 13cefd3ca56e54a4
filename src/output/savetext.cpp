/*
 * Carries a text from the save dialog to the disk: it asks for a path, looks at what is there,
 * converts the text, writes it and reports. Each step that ends the save returns early, so `saved`
 * is set only after writeFile has succeeded. A cancelled dialog or a declined overwrite ends
 * without a message, while an unsuitable path or a failed write is explained to the user.
 */
#include "output/savetext.h"

#include "output/codepage.h"
#include "output/export.h"

namespace tessavel {

QString notOrdinaryFileReason(FileKind kind)
{
    switch (kind) {
    case FileKind::Link:
        return QStringLiteral("It is a link to another file. Only an ordinary file is written, so "
                              "that no file other than the one named is ever replaced.");
    case FileKind::Folder:
        return QStringLiteral("It is a folder.");
    case FileKind::Special:
        return QStringLiteral("It is a device or a pipe, not an ordinary file.");
    // These two kinds can be written to, so they have no reason and give an empty string.
    case FileKind::Missing:
    case FileKind::Regular:
        break;
    }
    return {};
}

QString charactersReplacedMessage(int count)
{
    // The number decides the wording twice: 1 gives "has" and "was", 3 gives "have" and "were".
    // The last arg() belongs to the second literal alone, as a member call binds tighter than +.
    return (count == 1 ? QStringLiteral("1 character of the text has")
                       : QStringLiteral("%1 characters of the text have").arg(count)) +
           QStringLiteral(" no place in the file's code page (Windows-1252) and "
                          "%1 written as '?'.")
               .arg(count == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

SaveTextResult saveTextFile(Platform& platform, const SaveTextJob& job)
{
    SaveTextResult result;
    const std::optional<QString> chosen = platform.getSaveFileName(job.dialog);
    if (!chosen)
        return result;
    // The dialog gives a local path; it is written as given, never read as one of the program's
    // drive names, so that the file written is the one the user is told about.
    result.path = *chosen;
    switch (platform.fileKind(result.path)) {
    case FileKind::Missing:
        break;
    case FileKind::Regular:
        // Any answer but Yes leaves the file untouched; the result then still names the chosen
        // path.
        if (platform.showMessage(QStringLiteral("File Exists. Overwrite it?"), kTitle,
                                 MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
            return result;
        break;
    case FileKind::Link:
    case FileKind::Folder:
    case FileKind::Special:
        platform.showMessage(
            fileNotSavedMessage(job.what, result.path,
                                notOrdinaryFileReason(platform.fileKind(result.path))),
            kTitle, MsgIcon::Exclamation);
        return result;
    }
    // Converted before the file is touched; `replaced` is therefore filled in even when the write
    // fails.
    const QByteArray bytes = toWindows1252(job.text, &result.replaced);
    QString why;
    if (!platform.writeFile(result.path, bytes, &why)) {
        platform.showMessage(fileNotSavedMessage(job.what, result.path, why), kTitle,
                             MsgIcon::Exclamation);
        return result;
    }
    result.saved = true;
    // Comes after the write because replaced characters do not make the save fail: the file
    // exists, with a '?' in each such place.
    if (result.replaced > 0)
        platform.showMessage(charactersReplacedMessage(result.replaced), kTitle,
                             MsgIcon::Information);
    return result;
}

} // namespace tessavel
