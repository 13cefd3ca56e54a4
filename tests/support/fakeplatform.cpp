#include "fakeplatform.h"

#include "output/textfile.h"

#include <QDir>
#include <QPdfWriter>

namespace tessavel::test {

namespace {

class PdfTarget final : public PrintTarget
{
public:
    PdfTarget(const FakePrinterScript& s, FakePlatform& platform)
        : m_script(s), m_platform(platform), m_writer(s.pdfPath)
    {
        m_writer.setResolution(300);
        if (s.landscape)
            m_writer.setPageOrientation(QPageLayout::Landscape);
        ++m_platform.printTargetsAlive;
    }
    ~PdfTarget() override { --m_platform.printTargetsAlive; }
    int copies() const override { return m_script.copies; }
    bool supportsMultipleCopies() const override { return m_script.supportsMultipleCopies; }
    QPagedPaintDevice* device() override { return &m_writer; }
    bool newPage() override
    {
        return ++m_newPages != m_script.failingNewPage && m_writer.newPage();
    }
    bool finish() override
    {
        ++m_platform.printJobsFinished;
        return true;
    }

private:
    FakePrinterScript m_script;
    FakePlatform& m_platform;
    QPdfWriter m_writer;
    int m_newPages = 0;
};

} // namespace

FakePlatform::FakePlatform()
    : drives(m_dir.path() + QStringLiteral("/c"), m_dir.path() + QStringLiteral("/d"))
{
    QDir().mkpath(drives.driveC());
    QDir().mkpath(drives.driveD());
    settingsStore = std::make_unique<IniSettings>(settingsFolder());
}

MsgAnswer FakePlatform::showMessage(const QString& text, const QString& title, MsgIcon icon,
                                    MsgButtons buttons)
{
    messages.append({text, title, icon, buttons});
    if (onMessage)
        onMessage(messages.last());
    if (buttons == MsgButtons::Ok)
        return MsgAnswer::Ok;
    if (answers.empty())
        return MsgAnswer::Yes;
    const MsgAnswer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> FakePlatform::getSaveFileName(const SaveFileRequest& request)
{
    saveRequests.append(request);
    if (saveFileNames.empty())
        return std::nullopt;
    const bool chosen = saveFileNames.front().has_value();
    const QString name = chosen ? *saveFileNames.front() : QString();
    saveFileNames.pop_front();
    return chosen ? std::optional<QString>(name) : std::nullopt;
}

std::unique_ptr<PrintTarget> FakePlatform::choosePrinter()
{
    ++printerDialogs;
    if (printers.empty() || !printers.front()) {
        if (!printers.empty())
            printers.pop_front();
        return nullptr;
    }
    const FakePrinterScript s = *printers.front();
    printers.pop_front();
    return std::make_unique<PdfTarget>(s, *this);
}

std::optional<FontChoice> FakePlatform::chooseFont(const FontChoice& initial)
{
    fontRequests.append(initial);
    if (fonts.empty())
        return std::nullopt;
    const bool chosen = fonts.front().has_value();
    const FontChoice f = chosen ? *fonts.front() : FontChoice{};
    fonts.pop_front();
    return chosen ? std::optional<FontChoice>(f) : std::nullopt;
}

std::optional<quint32> FakePlatform::chooseColor(quint32 initial)
{
    colorRequests.append(initial);
    if (colors.empty())
        return std::nullopt;
    auto c = colors.front();
    colors.pop_front();
    return c;
}

bool FakePlatform::fileExists(const QString& programPath) const
{
    return localFileExists(drives.map(programPath));
}

FileKind FakePlatform::fileKind(const QString& localPath) const
{
    return localFileKind(localPath);
}

bool FakePlatform::writeFile(const QString& localPath, const QByteArray& bytes, QString* error)
{
    filesWritten.append(localPath);
    return writeOrdinaryFile(localPath, bytes, error);
}

bool FakePlatform::copyFile(const QString& fromLocal, const QString& toLocal, QString* error)
{
    return copyWholeFile(fromLocal, toLocal, error);
}

QStringList FakePlatform::messageTexts() const
{
    QStringList out;
    for (const ShownMessage& m : messages)
        out << m.text;
    return out;
}

} // namespace tessavel::test
