#pragma once

// The outside world as the program sees it: message boxes, the beep, the common dialogs,
// the clipboard, the printer, the screen, today's date, files and the settings store.
// The program talks only to this interface; QtPlatform is the real one, tests use a fake.

#include <QDate>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QPagedPaintDevice;

namespace tessavel {

enum class MsgIcon
{
    None,
    Information,
    Question,
    Exclamation,
    Critical
};
enum class MsgButtons
{
    Ok,
    YesNo
};
enum class MsgAnswer
{
    Ok,
    Yes,
    No
};

// What stands at a path, the path itself and not what a link points to.
enum class FileKind
{
    Missing,
    Regular,
    Link,
    Folder,
    Special
};

// What the save dialog is asked to show. The filter uses the "Description|*.ext" form.
struct SaveFileRequest
{
    QString filter;
    QString initDir; // a path as the program writes it (e.g. "c:\"), mapped by the drive map
    QString title;
};

struct FontChoice
{
    QString name;
    double size = 12; // points; the dialog may return halves
    bool bold = false;
    bool italic = false;
};

// Told once a print is with the print system or could not be handed over: `problem` says why
// not, as the end of "The page could not be printed: ..."; it is empty when the print was taken.
using PrintDone = std::function<void(const QString& problem)>;

// A printer the user chose in the printer dialog, ready to take pages.
class PrintTarget
{
public:
    virtual ~PrintTarget() = default;
    virtual int copies() const = 0;
    // True when the device makes the copies itself. Otherwise it prints one copy whatever it
    // was asked, and the caller repeats the sheets.
    virtual bool supportsMultipleCopies() const = 0;
    // Collated copies repeat the whole job; uncollated ones repeat each sheet in place.
    virtual bool collateCopies() const { return true; }
    // The sheets of one copy the user asked for, counted from 1; 0 and 0 for all of them.
    virtual int fromSheet() const { return 0; }
    virtual int toSheet() const { return 0; }
    // The device to paint on; valid until finish(). Null when the printer cannot be opened.
    virtual QPagedPaintDevice* device() = 0;
    virtual bool newPage() = 0;
    // Why painting on the device could not begin.
    virtual QString openProblem() const
    {
        return QStringLiteral("the printer could not be opened.");
    }
    // Hands the painted sheets to the print system without waiting on the window's thread;
    // `done` runs on the window's thread once they are taken or refused, unless `context` (when
    // given) is gone by then. The target itself may be destroyed as soon as this returns.
    virtual void finish(QObject* context, PrintDone done) = 0;
};

// The per-user settings store: application, section and key; key names compare without
// regard to letter case.
class SettingsBackend
{
public:
    virtual ~SettingsBackend() = default;
    virtual QString read(const QString& app, const QString& section, const QString& key,
                         const QString& defaultValue) = 0;
    // Stores one value. Within a batch (beginBatch/endBatch) the file is written once, at the end.
    virtual bool save(const QString& app, const QString& section, const QString& key,
                      const QString& value) = 0;
    virtual void beginBatch() = 0;
    virtual bool endBatch() = 0;
    // Where the store keeps an application's settings, as the user is told it; and why the
    // last write failed.
    virtual QString location(const QString& app) const
    {
        Q_UNUSED(app);
        return {};
    }
    virtual QString lastError() const { return {}; }
};

class Platform
{
public:
    virtual ~Platform() = default;

    virtual MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon,
                                  MsgButtons buttons = MsgButtons::Ok) = 0;
    // A message with buttons of the program's own, in the order given; returns the index of
    // the one chosen, or `cancelIndex` when the box is left without a choice (Escape, its close
    // box). The first button is the default.
    virtual int showChoice(const QString& text, const QString& title, MsgIcon icon,
                           const QStringList& buttons, int cancelIndex) = 0;
    // A question answered with one of the program's own buttons, with Cancel after them: the
    // index of the one pressed, nothing for Cancel or Esc.
    std::optional<int> askChoice(const QString& text, const QString& title,
                                 const QStringList& buttons)
    {
        const int cancel = int(buttons.size());
        const int chosen = showChoice(text, title, MsgIcon::Question,
                                      QStringList(buttons) << QStringLiteral("Cancel"), cancel);
        return chosen >= 0 && chosen < cancel ? std::optional<int>(chosen) : std::nullopt;
    }
    virtual void beep() = 0;

    // Common dialogs; each returns nothing when the user cancels.
    virtual std::optional<QString> getSaveFileName(const SaveFileRequest& request) = 0;
    // The file to read; the filter and folder as for saving.
    virtual std::optional<QString> getOpenFileName(const SaveFileRequest& request) = 0;
    virtual std::unique_ptr<PrintTarget> choosePrinter() = 0;
    // Asks the print system whether it answers, off the window's thread, before the printer
    // dialog (which would otherwise wait on a stopped print server for minutes). `then` runs on
    // the window's thread, with an empty problem when it answers, unless `context` is gone by
    // then; a second question while one is open is dropped.
    virtual void whenPrinterReady(QObject* context, PrintDone then) = 0;
    virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;
    virtual std::optional<quint32> chooseColor(quint32 initial) = 0;

    virtual void setClipboardText(const QString& text) = 0;

    virtual QSize screenSizeTwips() const = 0;
    virtual QDate today() const = 0;
    // The date and time now, for names of files the program makes.
    virtual QDateTime now() const = 0;

    // Files are named as the program names them ("c:\vornik\vornik.mdb", "vornik.mdb");
    // the drive map turns such a name into a local path.
    virtual QString localPath(const QString& programPath) const = 0;
    // The folder of what belongs to this user alone: the own copy of a read-only book and the
    // rescue files.
    virtual QString userFolder() const = 0;
    // Whether the book found at a place (its local path given too) is the one installed with
    // the program, which every user reads and none may write: a copy of one's own is then the
    // usual first start, not news.
    virtual bool isInstalledBook(const QString& place, const QString& local) const = 0;
    virtual bool fileExists(const QString& programPath) const = 0;
    // Whether the program may change the file at a local path (and make its journal beside it).
    virtual bool canWrite(const QString& localPath) const = 0;

    // Files at local paths: those the user names in a save dialog, and the user's own copy of
    // the book. A write replaces a file only once the new one is complete, and never writes
    // through a link or into anything but an ordinary file.
    virtual FileKind fileKind(const QString& localPath) const = 0;
    virtual bool writeFile(const QString& localPath, const QByteArray& bytes, QString* error) = 0;
    // Copies a whole file to a new place (its folder made as needed), with the permissions a new
    // file of the user gets.
    virtual bool copyFile(const QString& fromLocal, const QString& toLocal, QString* error) = 0;

    virtual SettingsBackend& settings() = 0;
};

// Message box titles: most boxes carry the book's title; a few take the application's title.
// The book's title also heads the page caption, the copied text and the help window.
inline const QString kTitle = QStringLiteral("Tessavel");
inline const QString kAppTitle = QStringLiteral("The Orvane Lumiframe");

// The line end of the book's texts, of the messages and of the files the program writes.
inline const QString kCrLf = QStringLiteral("\r\n");

// Positions and sizes are kept in twips: 1440 to the inch. Qt keeps 96 logical dots per inch,
// so one device-independent pixel is 15 twips.
inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPixel = kTwipsPerInch / 96;

// Colours are held as 32-bit values with red in the lowest byte, then green, then blue.
constexpr qint32 colorValue(int red, int green, int blue)
{
    return qint32(quint32(red) | (quint32(green) << 8) | (quint32(blue) << 16));
}
// One channel of a colour value: 0 red, 1 green, 2 blue.
constexpr int colorChannel(qint32 value, int channel)
{
    return int((quint32(value) >> (8 * channel)) & 0xff);
}

} // namespace tessavel
