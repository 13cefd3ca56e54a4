#pragma once

#include "platform/platform.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tessavel {

class Book;

// The nine places the book file is looked for, in order, as the program names them.
const QStringList& bookPlaces();

// The first place that holds the book, as the program names it (so the relative name stays
// relative); nothing when no place does.
std::optional<QString> locateBook(const Platform& platform);

QString missingBookMessage();

// The book the program reads, and the name it was found under.
struct UserBook
{
    std::unique_ptr<Book> book;
    QString program; // as the program names it ("c:\vornik\vornik.mdb", "vornik.mdb")
    QString local;
};

// How long a book that another program holds locked is waited for before the user is asked.
inline constexpr int kLockedBookWaitMs = 10000;

// Finds the book, waits while another program holds it locked (asking the user whether to go
// on waiting), and, when the user may not write it, moves to their own copy so that notes can
// be kept. Every outcome the user must know of is told through the platform, once; no book
// means the program ends.
UserBook openUserBook(Platform& platform, int lockedWaitMs = kLockedBookWaitMs);

// Notes live in the book, so a book the user cannot write is copied once to the first of the
// places, the user's own; later runs find that copy first. The name of the copy (program and
// local), or nothing when no copy was made (why in `error`).
struct OwnCopy
{
    QString program;
    QString local;
};
std::optional<OwnCopy> makeOwnCopy(Platform& platform, const QString& local,
                                   QString* error = nullptr);

} // namespace tessavel
