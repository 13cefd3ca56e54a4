#pragma once

// The outside world as the program sees it: message boxes, the beep, the common dialogs,
// the clipboard, the printer, the screen, today's date, files and the settings store.
// The program talks only to this interface; QtPlatform is the real one, tests use a fake.

#include <QDate>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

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

// A printer the user chose in the printer dialog, ready to take pages.
class PrintTarget
{
public:
    virtual ~PrintTarget() = default;
    virtual int copies() const = 0;
    // True when the device makes the copies itself. Otherwise it prints one copy whatever it
    // was asked, and the caller repeats the sheets.
    virtual bool supportsMultipleCopies() const = 0;
    // The device to paint on; valid until finish(). Null when the printer cannot be opened.
    virtual QPagedPaintDevice* device() = 0;
    virtual bool newPage() = 0;
    virtual bool finish() = 0;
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
    virtual void beep() = 0;

    // Common dialogs; each returns nothing when the user cancels.
    virtual std::optional<QString> getSaveFileName(const SaveFileRequest& request) = 0;
    virtual std::unique_ptr<PrintTarget> choosePrinter() = 0;
    virtual std::optional<FontChoice> chooseFont(const FontChoice& initial) = 0;
    virtual std::optional<quint32> chooseColor(quint32 initial) = 0;

    virtual void setClipboardText(const QString& text) = 0;

    virtual QSize screenSizeTwips() const = 0;
    virtual QDate today() const = 0;

    // Files are named as the program names them ("c:\vornik\vornik.mdb", "vornik.mdb");
    // the drive map turns such a name into a local path.
    virtual QString localPath(const QString& programPath) const = 0;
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
inline const QString kTitle = QStringLiteral("Tessavel");
inline const QString kAppTitle = QStringLiteral("The Orvane Lumiframe");

} // namespace tessavel
