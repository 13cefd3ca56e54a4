#pragma once

#include "platform/drivemap.h"
#include "platform/inisettings.h"
#include "platform/platform.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <functional>

namespace tessavel::test {

// A message the program showed, as the user saw it.
struct ShownMessage
{
    QString text;
    QString title;
    MsgIcon icon;
    MsgButtons buttons;
    QStringList choices; // the captions of a choice's buttons; empty for a plain message
};

// A printer that writes PDF into a file, as a chosen printer would print.
struct FakePrinterScript
{
    QString pdfPath;
    int copies = 1;
    bool supportsMultipleCopies = false;
    bool landscape = false; // the orientation the printer dialog was left at
    int failingNewPage = 0; // the n-th start of a further sheet fails (0: none does)
    bool collate = true;
    int fromSheet = 0; // the range typed into the printer dialog (0, 0: all sheets)
    int toSheet = 0;
    QString handOverProblem =
        QString(); // why the print system refuses the job (empty: it takes it)
};

// The platform of a test: a temporary folder holds drives c: and d: and the settings; every
// message is recorded and answered from a script; the screen and today's date are set.
class FakePlatform final : public Platform
{
public:
    FakePlatform();

    MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon,
                          MsgButtons buttons) override;
    int showChoice(const QString& text, const QString& title, MsgIcon icon,
                   const QStringList& buttons, int cancelIndex) override;
    void beep() override { ++beeps; }
    std::optional<QString> getSaveFileName(const SaveFileRequest& request) override;
    std::optional<QString> getOpenFileName(const SaveFileRequest& request) override;
    std::unique_ptr<PrintTarget> choosePrinter() override;
    void whenPrinterReady(QObject* context, PrintDone then) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
    std::optional<quint32> chooseColor(quint32 initial) override;
    void setClipboardText(const QString& text) override
    {
        clipboard = text;
        ++clipboardWrites;
    }
    QSize screenSizeTwips() const override { return screen; }
    QDate today() const override { return date; }
    QDateTime now() const override { return clock.value_or(QDateTime::currentDateTime()); }
    QString localPath(const QString& programPath) const override { return drives.map(programPath); }
    QString userFolder() const override { return drives.userFolder(); }
    bool isInstalledBook(const QString& place, const QString& local) const override
    {
        return drives.isInstalledBook(place, local);
    }
    bool fileExists(const QString& programPath) const override;
    bool canWrite(const QString& localPath) const override
    {
        return !readOnlyFiles.contains(localPath);
    }
    // Files are real, in the temporary folder: the program's own safe writes do the work.
    FileKind fileKind(const QString& localPath) const override;
    bool writeFile(const QString& localPath, const QByteArray& bytes, QString* error) override;
    bool copyFile(const QString& fromLocal, const QString& toLocal, QString* error) override;
    SettingsBackend& settings() override { return *settingsStore; }

    // Where drive c: and d: and the settings live.
    QString driveC() const { return drives.driveC(); }
    QString driveD() const { return drives.driveD(); }
    QString settingsFolder() const { return m_dir.path() + QStringLiteral("/config"); }

    QTemporaryDir m_dir;
    DriveMap drives;
    std::unique_ptr<IniSettings> settingsStore;

    QList<ShownMessage> messages;
    std::deque<MsgAnswer> answers; // answers to Yes/No questions, in order; Yes when empty
    // Buttons chosen in choices, by caption, in order; the cancel button when empty.
    std::deque<QString> choicesMade;
    // Called while a message is "on the screen", before it is answered.
    std::function<void(const ShownMessage&)> onMessage;
    int beeps = 0;

    std::deque<std::optional<QString>> saveFileNames; // nullopt = cancel
    std::deque<std::optional<QString>> openFileNames; // nullopt = cancel
    QList<SaveFileRequest> openRequests;
    // The texts of the questions with the program's own buttons, and the last one's buttons
    // (answered from choicesMade).
    QStringList choiceQuestions;
    QStringList choiceButtons;
    QList<SaveFileRequest> saveRequests;
    std::deque<std::optional<FakePrinterScript>> printers; // nullopt = cancel
    int printerDialogs = 0;
    QString printSystemProblem; // why the print system does not answer (empty: it does)
    int printSystemQuestions = 0;
    int printJobsFinished = 0; // jobs the program ended on a chosen printer
    int printTargetsAlive = 0; // chosen printers the program still holds
    std::deque<std::optional<FontChoice>> fonts;
    QList<FontChoice> fontRequests;
    std::deque<std::optional<quint32>> colors;
    QList<quint32> colorRequests;

    QStringList readOnlyFiles; // local paths the program may not write (as root cannot be made)
    QStringList filesWritten;  // local paths written through writeFile, in order

    QString clipboard;
    int clipboardWrites = 0;
    QSize screen{12000, 9000};
    QDate date{2026, 3, 21};
    std::optional<QDateTime> clock; // the real clock unless set

    QStringList messageTexts() const;
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }
};

} // namespace tessavel::test
