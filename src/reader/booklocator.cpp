#include "reader/booklocator.h"

#include "reader/book.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace tessavel {

namespace {
const QString kShortName = QStringLiteral("vornik");
const QString kFileName = QStringLiteral("vornik.mdb");

// Where the user's own copy of a read-only book is made (and found again at later starts).
QString ownCopyPath(const Platform& platform)
{
    const QString folder = platform.userFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kFileName);
}
} // namespace

const QStringList& bookPlaces()
{
    static const QStringList places = [] {
        const QString sub = kShortName + QLatin1Char('\\') + kFileName;
        return QStringList{
            QStringLiteral("c:\\") + sub,
            QStringLiteral("d:\\") + sub,
            kFileName,
            QStringLiteral("c:\\qelvar\\") + sub,
            QStringLiteral("d:\\qelvar\\") + sub,
            QStringLiteral("c:\\zintrop\\") + sub,
            QStringLiteral("d:\\zintrop\\") + sub,
            QStringLiteral("c:\\vetrin\\") + sub,
            QStringLiteral("d:\\vetrin\\") + sub,
        };
    }();
    return places;
}

std::optional<QString> locateBook(const Platform& platform)
{
    // The user's own copy, made at an earlier start, holds their notes: it comes before every
    // place, also where it is not the first place itself (real drive letters).
    const QString own = ownCopyPath(platform);
    if (!own.isEmpty() && platform.localPath(bookPlaces().constFirst()) != own &&
        platform.fileExists(own))
        return own;
    for (const QString& place : bookPlaces()) {
        if (platform.fileExists(place))
            return place;
    }
    return std::nullopt;
}

QString missingBookMessage()
{
    return QStringLiteral("Unable to find: ") + kFileName +
           QStringLiteral("\r\n\r\nPlease make sure it is in the same directory as this program.");
}

std::optional<OwnCopy> makeOwnCopy(Platform& platform, const QString& local, QString* error)
{
    OwnCopy own{bookPlaces().constFirst(), ownCopyPath(platform)};
    // Named as the first place where that is where it lies, else by its own path.
    if (platform.localPath(own.program) != own.local)
        own.program = own.local;
    if (own.local.isEmpty() || own.local == local) {
        if (error)
            *error = QStringLiteral("The user's own folder cannot hold it.");
        return std::nullopt;
    }
    // A copy made before holds the user's notes: it is never copied over.
    if (platform.fileKind(own.local) != FileKind::Missing)
        return own;
    if (!platform.copyFile(local, own.local, error))
        return std::nullopt;
    return own;
}

namespace {

QString lockedBookQuestion(const QString& local, int waitedMs)
{
    return QStringLiteral("Another program is using the book file %1, so it cannot be opened "
                          "now. The program waited %2 seconds for it.\r\n\r\nYour book and your "
                          "notes in it are not affected. Close the other program, then choose Yes "
                          "to try again, or No to end this program.")
        .arg(local)
        .arg((waitedMs + 999) / 1000);
}

// Opens the book, trying again while another program holds it locked.
std::unique_ptr<Book> openWaiting(Platform& platform, const QString& local, int waitMs,
                                  BookOpenError* error)
{
    for (;;) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            std::unique_ptr<Book> book = Book::open(local, error);
            if (book || error->kind != BookOpenError::Kind::Locked)
                return book;
            if (waited.elapsed() >= waitMs)
                break;
            QThread::msleep(100);
        }
        if (platform.showMessage(lockedBookQuestion(local, int(waited.elapsed())), kTitle,
                                 MsgIcon::Exclamation, MsgButtons::YesNo) != MsgAnswer::Yes)
            return nullptr;
    }
}

} // namespace

UserBook openUserBook(Platform& platform, int lockedWaitMs)
{
    UserBook found;
    const std::optional<QString> place = locateBook(platform);
    if (!place || !platform.fileExists(*place)) {
        // Something of the book's name that is no file is told as what it is, not as missing.
        for (const QString& other : bookPlaces()) {
            const QString local = platform.localPath(other);
            const FileKind kind = local.isEmpty() ? FileKind::Missing : platform.fileKind(local);
            if (kind != FileKind::Folder && kind != FileKind::Special)
                continue;
            platform.showMessage(
                QStringLiteral("The book file %1 cannot be used.\r\n\r\n%2\r\n\r\nReplace it with "
                               "a good copy of the book and start the program again.")
                    .arg(local, kind == FileKind::Folder
                                    ? QStringLiteral("It is a folder, not a book file.")
                                    : QStringLiteral("It is not an ordinary file (it is a pipe "
                                                     "or a device), so it cannot be a book file.")),
                kTitle, MsgIcon::Critical);
            return found;
        }
        platform.showMessage(missingBookMessage(), kTitle, MsgIcon::Critical);
        return found;
    }
    found.program = *place;
    found.local = platform.localPath(found.program);
    BookOpenError error;
    error.kind = BookOpenError::Kind::Unreadable;
    found.book = openWaiting(platform, found.local, lockedWaitMs, &error);
    if (!found.book) {
        if (error.kind == BookOpenError::Kind::Locked)
            return found; // the user chose to end the program
        // The book is not opened read-write here, so nothing of it has been changed.
        const QString advice = error.kind == BookOpenError::Kind::NotABook
                                   ? QStringLiteral("Replace it with a good copy of the book and "
                                                    "start the program again.")
                                   : QStringLiteral("Make sure the file can be read (its "
                                                    "permissions, the disk it is on) and start the "
                                                    "program again.");
        platform.showMessage(QStringLiteral("The book file %1 cannot be used.\r\n\r\n%2\r\n\r\n"
                                            "The file has not been changed. %3")
                                 .arg(found.local, error.detail, advice),
                             kTitle, MsgIcon::Critical);
        return found;
    }
    if (!found.book->hasRow(0)) {
        platform.showMessage(QStringLiteral("The book file %1 holds no sections.\r\n\r\n"
                                            "Replace it with a good copy of the book and start "
                                            "the program again.")
                                 .arg(found.local),
                             kTitle, MsgIcon::Critical);
        found.book.reset();
        return found;
    }
    if (platform.canWrite(found.local))
        return found;
    // Only a book that could be read is copied, so an unreadable one gets one message above.
    QString why;
    const std::optional<OwnCopy> own = makeOwnCopy(platform, found.local, &why);
    std::unique_ptr<Book> copy;
    if (own) {
        BookOpenError copyError;
        copy = Book::open(own->local, &copyError);
        if (!copy)
            why = copyError.detail;
        else if (!copy->removeTriggers(&why))
            copy.reset();
    }
    if (!copy) {
        const QString ownLocal = ownCopyPath(platform);
        platform.showMessage(
            QStringLiteral("The book file %1 cannot be written, and no copy of it could be made at "
                           "%2.\r\n\r\n%3\r\n\r\nYou can read the book, but notes you write will "
                           "not be saved.")
                .arg(found.local, ownLocal, why),
            kTitle, MsgIcon::Exclamation);
        return found;
    }
    found.book = std::move(copy);
    const QString from = found.local;
    found.program = own->program;
    found.local = own->local;
    // The book installed with the program is read-only for every user: a copy of one's own is
    // the usual first start, not news. Only a book the user put somewhere else is explained.
    if (platform.isInstalledBook(*place, from))
        return found;
    platform.showMessage(
        QStringLiteral("The book file %1 cannot be written, so your notes could "
                       "not be kept in it.\r\n\r\nA copy of the book has been made "
                       "for you at %2, and your notes are kept there from now on.")
            .arg(from, found.local),
        kTitle, MsgIcon::Information);
    return found;
}

} // namespace tessavel
