/*
 * Declares the Platform that answers through the desktop, plus a helper that rewrites file filters
 * for Qt. Questions about the user's folder and installed books go straight to the drive map held
 * here. Two kinds of path pass through: localPath and fileExists take a program path, while the
 * checking, writing and copying methods take a local one, so callers convert first.
 */
#pragma once

#include "platform/drivemap.h"
#include "platform/inisettings.h"
#include "platform/platform.h"

#include <QPageSize>

namespace tessavel {

// The platform as the desktop gives it, through Qt's dialogs, clipboard, printer and screen.
class QtPlatform final : public Platform
{
public:
    QtPlatform(DriveMap drives, QString settingsFolder);

    MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon,
                          MsgButtons buttons) override;
    int showChoice(const QString& text, const QString& title, MsgIcon icon,
                   const QStringList& buttons, int cancelIndex) override;
    void beep() override;
    std::optional<QString> getSaveFileName(const SaveFileRequest& request) override;
    std::optional<QString> getOpenFileName(const SaveFileRequest& request) override;
    std::unique_ptr<PrintTarget> choosePrinter() override;
    void whenPrinterReady(QObject* context, PrintDone then) override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
    std::optional<quint32> chooseColor(quint32 initial) override;
    void setClipboardText(const QString& text) override;
    QSize screenSizeTwips() const override;
    QDate today() const override;
    QDateTime now() const override;
    QString localPath(const QString& programPath) const override;
    QString userFolder() const override { return m_drives.userFolder(); }
    bool isInstalledBook(const QString& place, const QString& local) const override
    {
        return m_drives.isInstalledBook(place, local);
    }
    bool fileExists(const QString& programPath) const override;
    // From here to copyFile the paths are already local; a program path has to go through
    // localPath before it is passed.
    bool canWrite(const QString& localPath) const override;
    FileKind fileKind(const QString& localPath) const override;
    bool writeFile(const QString& localPath, const QByteArray& bytes, QString* error) override;
    bool copyFile(const QString& fromLocal, const QString& toLocal, QString* error) override;
    // The reference is to a member, so it must not be kept beyond this object's life.
    SettingsBackend& settings() override { return m_settings; }

private:
    // What the user chose in the last printer dialog of this run.
    struct PrinterChoice
    {
        QString fileName; // Print to File
        QString printerName;
        int copies = 1;
        bool collate = true;
        QPageSize paper;
    };
    // Empty until a choice is stored, so test it before reading; it lives in memory with this
    // object.
    std::optional<PrinterChoice> m_lastPrinter;
    bool m_askingPrinter = false;
    // Declared before m_settings, so it is constructed first and destroyed after it, whatever
    // order an initializer list uses.
    DriveMap m_drives;
    IniSettings m_settings;
};

// The Qt filter text ("Text File (*.txt)") for a filter written "Text File (*.txt)|*.txt".
QString qtFileFilter(const QString& filter);

} // namespace tessavel
