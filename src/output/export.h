#pragma once

#include "platform/platform.h"

#include <QString>

namespace tessavel {

// The text of an exported page: the caption, a blank line, the page as the page box holds it,
// a line end, "Your Note:" and the note when the note is more than one character (a note box
// that only holds the placeholder blank adds nothing), and a last line end.
QString exportText(const QString& caption, const QString& pageText, const QString& noteText);

// The text of a printed page: the page as the page box holds it, a blank line and the line
// naming the printed-book page of the first section shown.
QString printPageText(const QString& pageText, const QString& firstPage);

// The save dialog of the export.
SaveFileRequest exportSaveRequest();

// Tells the user, once, that a print did not reach the print system:
// "The page could not be printed: " and why.
QString notPrintedMessage(const QString& what, const QString& problem);
void tellNotPrinted(Platform& platform, const QString& what, const QString& problem);

// What the user is told when a file could not be written: what, where, why, and what to do.
QString fileNotSavedMessage(const QString& what, const QString& path, const QString& reason);

} // namespace tessavel
