#include "platform/qtplatform.h"

#include "platform/colorvalue.h"
#include "platform/files.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <thread>

#if TESSAVEL_HAVE_CUPS
#include <cups/cups.h>
#endif

#include <algorithm>

namespace tessavel {

namespace {

QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

// A window manager puts the window's icon and its buttons beside the title (openbox shows
// minimise and maximise even where a window asks for none) and draws the title bold.
constexpr int kTitleBarButtons = 120;

// A message box sizes itself to its text and buttons only, so a long title and a short text
// would leave the title cut in the title bar: it is made wide enough for the title too.
void makeRoomForTitle(QMessageBox& box)
{
    QFont caption = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    caption.setBold(true);
    const int need = QFontMetrics(caption).horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// The answer of a question put to the print system on a thread of its own. The window's
// thread looks at it from a timer: nothing is ever sent to an object that may be gone.
struct PrintAnswer
{
    std::atomic<bool> ready{false};
    QString problem; // written before ready is set
};

// Waits for the answer on the window's thread without holding it: `done` gets the answer, or
// `late` when none came within `limitMs`; nothing when `context` goes first.
// (Unused where there is no CUPS to ask, as on Windows.)
[[maybe_unused]] void watchAnswer(QObject* context, std::shared_ptr<PrintAnswer> answer,
                                  int limitMs, const QString& late, PrintDone done,
                                  std::function<void()> ended = {})
{
    auto* watch = new QTimer(context ? context : QCoreApplication::instance());
    if (ended)
        QObject::connect(watch, &QObject::destroyed, QCoreApplication::instance(), ended);
    QElapsedTimer clock;
    clock.start();
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, answer, clock, limitMs, late, done] {
        const bool ready = answer->ready.load(std::memory_order_acquire);
        if (!ready && clock.elapsed() < limitMs)
            return;
        watch->stop();
        watch->deleteLater();
        if (done)
            done(ready ? answer->problem : late);
    });
    watch->start();
}

#if TESSAVEL_HAVE_CUPS

// Every wait on the print server is bounded: a server that takes connections but never
// answers (stopped, hung) would otherwise keep a request waiting for minutes.
constexpr int kPrintServerWaitMs = 5000;
constexpr int kHandOverWaitMs = 20000;

// The print system's library is loaded the first time printing needs it, not at every start:
// it brings Kerberos, Avahi and TLS with it, some twenty libraries the first page never uses.
// Without it there is no print system to talk to (printing to a file still works).
struct CupsLibrary
{
    decltype(&::cupsServer) server = nullptr;
    decltype(&::ippPort) port = nullptr;
    decltype(&::cupsEncryption) encryption = nullptr;
    decltype(&::httpConnect2) connect = nullptr;
    decltype(&::httpSetTimeout) setTimeout = nullptr;
    decltype(&::httpClose) close = nullptr;
    decltype(&::ippNewRequest) newRequest = nullptr;
    decltype(&::ippDelete) deleteIpp = nullptr;
    decltype(&::cupsDoRequest) doRequest = nullptr;
    decltype(&::cupsLastError) lastError = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::cupsAddOption) addOption = nullptr;
    decltype(&::cupsFreeOptions) freeOptions = nullptr;
    decltype(&::cupsPrintFile2) printFile = nullptr;
    bool loaded = false;
};

const CupsLibrary& cups()
{
    // Thread-safe once: the print threads and the window may ask first.
    static const CupsLibrary library = [] {
        CupsLibrary l;
        QLibrary lib(QStringLiteral("cups"), 2);
        if (!lib.load())
            return l;
        auto get = [&lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib.resolve(name));
            return fn != nullptr;
        };
        l.loaded = get(l.server, "cupsServer") && get(l.port, "ippPort") &&
                   get(l.encryption, "cupsEncryption") && get(l.connect, "httpConnect2") &&
                   get(l.setTimeout, "httpSetTimeout") && get(l.close, "httpClose") &&
                   get(l.newRequest, "ippNewRequest") && get(l.deleteIpp, "ippDelete") &&
                   get(l.doRequest, "cupsDoRequest") && get(l.lastError, "cupsLastError") &&
                   get(l.lastErrorString, "cupsLastErrorString") &&
                   get(l.addOption, "cupsAddOption") && get(l.freeOptions, "cupsFreeOptions") &&
                   get(l.printFile, "cupsPrintFile2");
        return l;
    }();
    return library;
}

QString printServerName()
{
    if (!cups().loaded)
        return qEnvironmentVariable("CUPS_SERVER", QStringLiteral("localhost"));
    return QString::fromLocal8Bit(cups().server());
}

http_t* connectPrintServer(int waitMs, bool* timedOut)
{
    const CupsLibrary& c = cups();
    if (timedOut)
        *timedOut = false;
    if (!c.loaded)
        return nullptr;
    http_t* http =
        c.connect(c.server(), c.port(), nullptr, AF_UNSPEC, c.encryption(), 1, waitMs, nullptr);
    if (timedOut)
        *timedOut = !http && (errno == ETIMEDOUT || errno == EINPROGRESS);
    if (http)
        c.setTimeout(http, waitMs / 1000.0, nullptr, nullptr);
    return http;
}

// Empty when the print server answers, or when there is none to wait for (refused at once:
// the dialog then still offers printing to a file without waiting).
QString askPrintServer()
{
    bool timedOut = false;
    http_t* http = connectPrintServer(kPrintServerWaitMs, &timedOut);
    if (!http)
        return timedOut ? QStringLiteral("the print system (%1) cannot be reached.")
                              .arg(printServerName())
                        : QString();
    const CupsLibrary& c = cups();
    ipp_t* response = c.doRequest(http, c.newRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    QString problem;
    if (!response && c.lastError() != IPP_STATUS_ERROR_NOT_FOUND)
        problem = QStringLiteral("the print system (%1) does not answer.").arg(printServerName());
    c.deleteIpp(response);
    c.close(http);
    return problem;
}

// The print server's own words, as the end of a sentence.
QString sentence(const char* text)
{
    QString out = QString::fromUtf8(text).trimmed();
    if (out.isEmpty())
        out = QStringLiteral("no reason given");
    if (!out.endsWith(QLatin1Char('.')))
        out += QLatin1Char('.');
    return out;
}

// What a job on a CUPS queue is sent with, as the printer dialog left it.
struct CupsJob
{
    QByteArray queue;
    QByteArray title;
    QString spool; // the painted sheets, a PDF removed once handed over
    std::vector<std::pair<QByteArray, QByteArray>> options;
};

QString handOver(const CupsJob& job)
{
    QString problem;
    http_t* http = connectPrintServer(kPrintServerWaitMs, nullptr);
    if (!http) {
        problem = QStringLiteral("the print system (%1) cannot be reached.").arg(printServerName());
    } else {
        const CupsLibrary& c = cups();
        cups_option_t* options = nullptr;
        int count = 0;
        for (const auto& [name, value] : job.options)
            count = c.addOption(name.constData(), value.constData(), count, &options);
        const QByteArray file = QFile::encodeName(job.spool);
        const int id = c.printFile(http, job.queue.constData(), file.constData(),
                                   job.title.constData(), count, options);
        if (id == 0)
            problem = QStringLiteral("the printer %1 did not take the job: %2")
                          .arg(QString::fromLocal8Bit(job.queue), sentence(c.lastErrorString()));
        c.freeOptions(count, options);
        c.close(http);
    }
    QFile::remove(job.spool);
    return problem;
}

// The printer dialog asks the print server for the chosen queue when it is accepted, on the
// window's thread and without a bound: it is accepted only once the server has answered the
// program's own bounded question, and given up with the reason when it does not.
class CheckedPrintDialog final : public QPrintDialog
{
public:
    using QPrintDialog::QPrintDialog;
    const QString& problem() const { return m_problem; }

    void accept() override
    {
        const auto* printers = findChild<QComboBox*>(QStringLiteral("printers"));
        const bool toFile =
            printers && printers->count() > 0 && printers->currentIndex() == printers->count() - 1;
        if (m_checked || toFile) {
            QPrintDialog::accept();
            return;
        }
        if (m_asking)
            return;
        m_asking = true;
        setEnabled(false);
        auto answer = std::make_shared<PrintAnswer>();
        std::thread([answer] {
            answer->problem = askPrintServer();
            answer->ready.store(true, std::memory_order_release);
        }).detach();
        watchAnswer(this, answer, 2 * kPrintServerWaitMs + 1000,
                    QStringLiteral("the print system (%1) does not answer.").arg(printServerName()),
                    [this](const QString& problem) {
                        m_asking = false;
                        setEnabled(true);
                        if (problem.isEmpty()) {
                            m_checked = true;
                            QPrintDialog::accept();
                        } else {
                            m_problem = problem;
                            reject();
                        }
                    });
    }

private:
    QString m_problem;
    bool m_asking = false;
    bool m_checked = false;
};

#endif

// A print that cannot begin: the printer dialog was left for a print server that went silent.
class UnreachablePrintTarget final : public PrintTarget
{
public:
    explicit UnreachablePrintTarget(QString problem) : m_problem(std::move(problem)) {}
    int copies() const override { return 1; }
    bool supportsMultipleCopies() const override { return false; }
    QPagedPaintDevice* device() override { return nullptr; }
    bool newPage() override { return false; }
    QString openProblem() const override { return m_problem; }
    void finish(QObject* context, PrintDone done) override
    {
        Q_UNUSED(context);
        if (done)
            done(m_problem);
    }

private:
    QString m_problem;
};

class QtPrintTarget final : public PrintTarget
{
public:
    explicit QtPrintTarget(std::unique_ptr<QPrinter> printer)
        : m_printer(std::move(printer)), m_copies(m_printer->copyCount()),
          m_collate(m_printer->collateCopies()), m_deviceCopies(m_printer->supportsMultipleCopies())
    {
        if (m_printer->printRange() == QPrinter::PageRange) {
            m_from = m_printer->fromPage();
            m_to = m_printer->toPage();
        }
#if TESSAVEL_HAVE_CUPS
        // A CUPS queue: the sheets are painted into a file of their own and handed to the
        // print system off the window's thread, where a stopped server cannot hold the window
        // and a refusal is seen (the print engine would hand them over on the window's thread
        // and drop the answer).
        if (m_printer->outputFormat() == QPrinter::NativeFormat &&
            !m_printer->printerName().isEmpty())
            spoolForCups();
#endif
        // Where the program repeats the sheets, the device must not copy them as well.
        if (!m_deviceCopies)
            m_printer->setCopyCount(1);
    }
    ~QtPrintTarget() override
    {
        if (!m_handedOver && !m_spool.spool.isEmpty())
            QFile::remove(m_spool.spool);
    }
    int copies() const override
    {
        return m_copies;
    }
    bool supportsMultipleCopies() const override
    {
        return m_deviceCopies;
    }
    bool collateCopies() const override
    {
        return m_collate;
    }
    int fromSheet() const override
    {
        return m_from;
    }
    int toSheet() const override
    {
        return m_to;
    }
    QPagedPaintDevice* device() override
    {
        return m_printer.get();
    }
    bool newPage() override
    {
        return m_printer->newPage();
    }
    QString openProblem() const override
    {
        if (m_spool.spool.isEmpty() && !m_printer->outputFileName().isEmpty())
            return QStringLiteral("the file %1 could not be written.")
                .arg(QDir::toNativeSeparators(m_printer->outputFileName()));
        return PrintTarget::openProblem();
    }
    void finish(QObject* context, PrintDone done) override
    {
        if (m_printer->printerState() == QPrinter::Error) {
            if (done)
                done(openProblem());
            return;
        }
#if TESSAVEL_HAVE_CUPS
        if (!m_spool.spool.isEmpty() && QFileInfo::exists(m_spool.spool)) {
            m_handedOver = true;
            auto answer = std::make_shared<PrintAnswer>();
            std::thread([answer, job = m_spool] {
                answer->problem = handOver(job);
                answer->ready.store(true, std::memory_order_release);
            }).detach();
            watchAnswer(context, answer, kHandOverWaitMs,
                        QStringLiteral("the print system (%1) did not confirm the job in time; "
                                       "it may still print it.")
                            .arg(printServerName()),
                        std::move(done));
            return;
        }
#else
        Q_UNUSED(context);
#endif
        if (done)
            done(QString());
    }

private:
#if TESSAVEL_HAVE_CUPS
    void spoolForCups()
    {
        QTemporaryFile file(QDir::temp().filePath(QStringLiteral("tessavel-print-XXXXXX.pdf")));
        file.setAutoRemove(false);
        if (!file.open())
            return; // the print engine hands the job over itself then
        file.close();
        m_spool.spool = file.fileName();
        m_spool.queue = m_printer->printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
        m_spool.title = (m_printer->docName().isEmpty() ? kTitle : m_printer->docName()).toUtf8();
        // The options the dialog's properties set (page ranges and sets, PPD choices), read
        // before the printer turns into a file.
        constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
        const QStringList pairs = m_printer->printEngine()->property(kCupsOptions).toStringList();
        m_spool.options.emplace_back("media",
                                     m_printer->pageLayout().pageSize().key().toLocal8Bit());
        // Collated copies are the queue's to make. Uncollated ones some queues leave to the
        // printer's hardware and a virtual printer then drops them: the program repeats each
        // sheet itself.
        const bool queueCopies = m_copies > 1 && m_collate;
        if (queueCopies) {
            m_spool.options.emplace_back("copies", QByteArray::number(m_copies));
            m_spool.options.emplace_back("Collate", "True");
        }
        switch (m_printer->duplex()) {
        case QPrinter::DuplexLongSide:
            m_spool.options.emplace_back("sides", "two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            m_spool.options.emplace_back("sides", "two-sided-short-edge");
            break;
        case QPrinter::DuplexNone:
            m_spool.options.emplace_back("sides", "one-sided");
            break;
        case QPrinter::DuplexAuto:
            break;
        }
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            m_spool.options.emplace_back(pairs[i].toLocal8Bit(), pairs[i + 1].toLocal8Bit());
        // The file holds one copy where the print system makes them, all of them otherwise.
        m_deviceCopies = queueCopies;
        // Turning the printer into a file changes its print engine: the paper and resolution
        // the dialog left are put back on the new one.
        const QPageLayout layout = m_printer->pageLayout();
        const int resolution = m_printer->resolution();
        m_printer->setOutputFileName(m_spool.spool);
        m_printer->setResolution(resolution);
        m_printer->setPageLayout(layout);
        m_printer->setCopyCount(1);
    }
    CupsJob m_spool;
#else
    struct
    {
        QString spool;
    } m_spool;
#endif
    std::unique_ptr<QPrinter> m_printer;
    int m_copies;
    bool m_collate;
    bool m_deviceCopies;
    int m_from = 0;
    int m_to = 0;
    bool m_handedOver = false;
};

} // namespace

QString qtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        if (!label.contains(QLatin1Char('(')))
            label += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        out << label;
    }
    return out.join(QStringLiteral(";;"));
}

QtPlatform::QtPlatform(DriveMap drives, QString settingsFolder)
    : m_drives(std::move(drives)), m_settings(std::move(settingsFolder))
{
}

namespace {

void setBoxIcon(QMessageBox& box, MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
}

} // namespace

MsgAnswer QtPlatform::showMessage(const QString& text, const QString& title, MsgIcon icon,
                                  MsgButtons buttons)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(title);
    box.setText(QString(text).replace(kCrLf, QStringLiteral("\n")));
    setBoxIcon(box, icon);
    makeRoomForTitle(box);
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgAnswer::Ok;
}

int QtPlatform::showChoice(const QString& text, const QString& title, MsgIcon icon,
                           const QStringList& buttons, int cancelIndex)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(title);
    box.setText(QString(text).replace(kCrLf, QStringLiteral("\n")));
    setBoxIcon(box, icon);
    makeRoomForTitle(box);
    QList<QPushButton*> made;
    for (const QString& caption : buttons)
        made << box.addButton(caption, QMessageBox::ActionRole);
    if (!made.isEmpty())
        box.setDefaultButton(made.constFirst());
    if (cancelIndex >= 0 && cancelIndex < made.size())
        box.setEscapeButton(made[cancelIndex]);
    box.exec();
    const auto chosen = made.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
    return chosen >= 0 ? int(chosen) : cancelIndex;
}

void QtPlatform::beep()
{
    QApplication::beep();
}

std::optional<QString> QtPlatform::getSaveFileName(const SaveFileRequest& request)
{
    QFileDialog dialog(dialogParent(), request.title, m_drives.saveFolder(request.initDir),
                       qtFileFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program asks its own overwrite question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // The name the user chose, not what a link of that name points to: the program refuses links.
    dialog.setOption(QFileDialog::DontResolveSymlinks, true);
    const QStringList parts = request.filter.split(QLatin1Char('|'));
    if (parts.size() >= 2 && parts[1].startsWith(QLatin1String("*.")))
        dialog.setDefaultSuffix(parts[1].mid(2));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtPlatform::whenPrinterReady(QObject* context, PrintDone then)
{
#if TESSAVEL_HAVE_CUPS
    if (m_askingPrinter)
        return;
    m_askingPrinter = true;
    auto answer = std::make_shared<PrintAnswer>();
    std::thread([answer] {
        answer->problem = askPrintServer();
        answer->ready.store(true, std::memory_order_release);
    }).detach();
    watchAnswer(context, answer, 2 * kPrintServerWaitMs + 1000,
                QStringLiteral("the print system (%1) does not answer.").arg(printServerName()),
                std::move(then), [this] { m_askingPrinter = false; });
#else
    Q_UNUSED(context);
    then(QString());
#endif
}

std::optional<QString> QtPlatform::getOpenFileName(const SaveFileRequest& request)
{
    // Where the save dialogs put the user's files, so that an exported file is found again.
    QFileDialog dialog(dialogParent(), request.title, m_drives.saveFolder(request.initDir),
                       qtFileFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::unique_ptr<PrintTarget> QtPlatform::choosePrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The dialog opens as the user left it last time in this run.
    if (m_lastPrinter) {
        const PrinterChoice& last = *m_lastPrinter;
        if (!last.fileName.isEmpty())
            printer->setOutputFileName(last.fileName);
        else if (!last.printerName.isEmpty())
            printer->setPrinterName(last.printerName);
        printer->setCopyCount(last.copies);
        printer->setCollateCopies(last.collate);
        printer->setPageSize(last.paper);
    }
#if TESSAVEL_HAVE_CUPS
    CheckedPrintDialog dialog(printer.get(), dialogParent());
    if (dialog.exec() != QDialog::Accepted) {
        if (!dialog.problem().isEmpty())
            return std::make_unique<UnreachablePrintTarget>(dialog.problem());
        return nullptr;
    }
#else
    QPrintDialog dialog(printer.get(), dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
#endif
    m_lastPrinter = PrinterChoice{
        printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString(),
        printer->printerName(), printer->copyCount(), printer->collateCopies(),
        printer->pageLayout().pageSize()};
    return std::make_unique<QtPrintTarget>(std::move(printer));
}

std::optional<FontChoice> QtPlatform::chooseFont(const FontChoice& initial)
{
    QFont asked(initial.name);
    asked.setPointSizeF(initial.size > 0 ? initial.size : 12);
    asked.setBold(initial.bold);
    asked.setItalic(initial.italic);
    // The dialog lists installed families only. A name that is an alias here (a face of
    // another system) must be opened on the family it resolves to: given the alias, the dialog
    // preselects some other family and style.
    QFont font(QFontInfo(asked).family());
    font.setPointSizeF(asked.pointSizeF());
    font.setBold(initial.bold);
    font.setItalic(initial.italic);
    QFontDialog dialog(dialogParent());
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // No effects: the display settings hold no strike-out or underline. The sample beside
    // them takes its height from their group, so it keeps that height when the group goes.
    int effectsHeight = 0;
    for (QCheckBox* effect : dialog.findChildren<QCheckBox*>()) {
        if (auto* group = qobject_cast<QGroupBox*>(effect->parentWidget())) {
            effectsHeight = std::max(effectsHeight, group->sizeHint().height());
            group->hide();
        }
        effect->hide();
    }
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>()) {
        if (!group->isHidden() && group->findChild<QLineEdit*>())
            group->setMinimumHeight(effectsHeight);
    }
    dialog.setCurrentFont(font);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    // OK without a change keeps the font as it was, under the name it was stored with.
    if (chosen.family() == font.family() && chosen.pointSizeF() == font.pointSizeF() &&
        chosen.bold() == initial.bold && chosen.italic() == initial.italic)
        return initial;
    return FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold(), chosen.italic()};
}

std::optional<quint32> QtPlatform::chooseColor(quint32 initial)
{
    QColorDialog dialog(colorFromValue(qint32(initial)), dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return quint32(valueFromColor(dialog.selectedColor()));
}

void QtPlatform::setClipboardText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

QSize QtPlatform::screenSizeTwips() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize s = screen ? screen->size() : QSize(800, 600);
    return s * kTwipsPerPixel;
}

QDate QtPlatform::today() const
{
    return QDate::currentDate();
}

QDateTime QtPlatform::now() const
{
    return QDateTime::currentDateTime();
}

QString QtPlatform::localPath(const QString& programPath) const
{
    return m_drives.map(programPath);
}

bool QtPlatform::fileExists(const QString& programPath) const
{
    return localFileExists(m_drives.map(programPath));
}

bool QtPlatform::canWrite(const QString& localPath) const
{
    return localFileWritable(localPath);
}

FileKind QtPlatform::fileKind(const QString& localPath) const
{
    return localFileKind(localPath);
}

bool QtPlatform::writeFile(const QString& localPath, const QByteArray& bytes, QString* error)
{
    return writeOrdinaryFile(localPath, bytes, error);
}

bool QtPlatform::copyFile(const QString& fromLocal, const QString& toLocal, QString* error)
{
    return copyWholeFile(fromLocal, toLocal, error);
}

} // namespace tessavel
