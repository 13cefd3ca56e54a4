#pragma once

#include "platform/drivemap.h"
#include "platform/inisettings.h"
#include "platform/platform.h"

namespace tessavel {

// The platform as the desktop gives it, through Qt's dialogs, clipboard, printer and screen.
class QtPlatform final : public Platform
{
public:
    QtPlatform(DriveMap drives, QString settingsFolder);

    MsgAnswer showMessage(const QString& text, const QString& title, MsgIcon icon,
                          MsgButtons buttons) override;
    void beep() override;
    std::optional<QString> getSaveFileName(const SaveFileRequest& request) override;
    std::unique_ptr<PrintTarget> choosePrinter() override;
    std::optional<FontChoice> chooseFont(const FontChoice& initial) override;
    std::optional<quint32> chooseColor(quint32 initial) override;
    void setClipboardText(const QString& text) override;
    QSize screenSizeTwips() const override;
    QDate today() const override;
    QString localPath(const QString& programPath) const override;
    bool fileExists(const QString& programPath) const override;
    bool canWrite(const QString& localPath) const override;
    FileKind fileKind(const QString& localPath) const override;
    bool writeFile(const QString& localPath, const QByteArray& bytes, QString* error) override;
    bool copyFile(const QString& fromLocal, const QString& toLocal, QString* error) override;
    SettingsBackend& settings() override { return m_settings; }

private:
    DriveMap m_drives;
    IniSettings m_settings;
};

// The Qt filter text ("Text File (*.txt)") for a filter written "Text File (*.txt)|*.txt".
QString qtFileFilter(const QString& filter);

} // namespace tessavel
