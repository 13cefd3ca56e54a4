/*
 * Puts together the texts of an exported or printed page, the save dialog's request and the
 * messages for failed output. Only tellNotPrinted acts on the platform; the others just return
 * what they build.
 */
#include "output/export.h"

namespace tessavel {

namespace {
}

QString exportText(const QString& caption, const QString& pageText, const QString& noteText)
{
    QString out = caption + kCrLf + kCrLf + pageText + kCrLf;
    // A note of "ab" adds its heading and text; without a note the page is followed by two line
    // ends.
    if (noteText.size() > 1)
        out += QStringLiteral("Your Note:") + kCrLf + noteText;
    return out + kCrLf;
}

QString printPageText(const QString& pageText, const QString& firstPage)
{
    // continuedSheetFooter takes a text's last line as the reference, so nothing, not even a line
    // end, may follow this one.
    return pageText + kCrLf + kCrLf + kTitle + QStringLiteral(" p.") + firstPage;
}

SaveFileRequest exportSaveRequest()
{
    return SaveFileRequest{QStringLiteral("Text File (*.txt)|*.txt"), QStringLiteral("c:\\"),
                           QStringLiteral("Save current page as text")};
}

QString notPrintedMessage(const QString& what, const QString& problem)
{
    return QStringLiteral("%1 could not be printed: %2").arg(what, problem);
}

void tellNotPrinted(Platform& platform, const QString& what, const QString& problem)
{
    platform.showMessage(notPrintedMessage(what, problem), kTitle, MsgIcon::Exclamation);
}

QString fileNotSavedMessage(const QString& what, const QString& path, const QString& reason)
{
    // One arg() call fills all three places in a single pass. With chained calls, a path
    // containing "%1" would have the reason put into it.
    return QStringLiteral("%1 could not be saved as %2.\r\n\r\n%3\r\n\r\nNo file was changed. "
                          "Choose another folder or file name and save again.")
        .arg(what, path, reason);
}

} // namespace tessavel
