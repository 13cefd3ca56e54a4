#include "fakeplatform.h"

#include "platform/files.h"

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
    bool collateCopies() const override { return m_script.collate; }
    int fromSheet() const override { return m_script.fromSheet; }
    int toSheet() const override { return m_script.toSheet; }
    QPagedPaintDevice* device() override { return &m_writer; }
    bool newPage() override
    {
        return ++m_newPages != m_script.failingNewPage && m_writer.newPage();
    }
    void finish(QObject* context, PrintDone done) override
    {
        Q_UNUSED(context);
        ++m_platform.printJobsFinished;
        if (done)
            done(m_script.handOverProblem);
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
    messages.append({text, title, icon, buttons, {}});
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

int FakePlatform::showChoice(const QString& text, const QString& title, MsgIcon icon,
                             const QStringList& buttons, int cancelIndex)
{
    messages.append({text, title, icon, MsgButtons::Ok, buttons});
    choiceQuestions.append(text);
    choiceButtons = buttons;
    if (onMessage)
        onMessage(messages.last());
    if (choicesMade.empty())
        return cancelIndex;
    const QString caption = choicesMade.front();
    choicesMade.pop_front();
    const auto at = buttons.indexOf(caption);
    return at >= 0 ? int(at) : cancelIndex;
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

std::optional<QString> FakePlatform::getOpenFileName(const SaveFileRequest& request)
{
    openRequests.append(request);
    if (openFileNames.empty())
        return std::nullopt;
    const std::optional<QString> name = openFileNames.front();
    openFileNames.pop_front();
    return name;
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

void FakePlatform::whenPrinterReady(QObject* context, PrintDone then)
{
    Q_UNUSED(context);
    ++printSystemQuestions;
    then(printSystemProblem);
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
