#pragma once

#include "platform/platform.h"

#include <QString>

namespace tessavel {

// A text the user saves to a file of their choice.
struct SaveTextJob
{
    SaveFileRequest dialog;
    QString what; // names the text in messages: "The page", "The Feast writings"
    QString text;
};

struct SaveTextResult
{
    bool saved = false;
    QString path;     // the file written, exactly as the dialog gave it
    int replaced = 0; // characters the code page could not hold, written as '?'
};

// Asks for a file name; asks before replacing a file of that name; refuses a link, a folder,
// a device or a pipe of that name; writes the text in the 8-bit code page, replacing the old
// file only once the new one is complete; tells the user when it could not, and how many
// characters became '?' when some did.
SaveTextResult saveTextFile(Platform& platform, const SaveTextJob& job);

// Why a file of that kind is not written; empty for one that is.
QString notOrdinaryFileReason(FileKind kind);
QString charactersReplacedMessage(int count);

} // namespace tessavel
