#include "platform/qtplatform.h"

#include "output/textfile.h"
#include "platform/colorvalue.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStringList>

namespace tessavel {

namespace {

QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

class QtPrintTarget final : public PrintTarget
{
public:
    explicit QtPrintTarget(std::unique_ptr<QPrinter> printer)
        : m_printer(std::move(printer)), m_copies(m_printer->copyCount()),
          m_deviceCopies(m_printer->supportsMultipleCopies())
    {
        // Where the program repeats the sheets, the device must not copy them as well.
        if (!m_deviceCopies)
            m_printer->setCopyCount(1);
    }
    int copies() const override { return m_copies; }
    bool supportsMultipleCopies() const override { return m_deviceCopies; }
    QPagedPaintDevice* device() override { return m_printer.get(); }
    bool newPage() override { return m_printer->newPage(); }
    bool finish() override { return m_printer->printerState() != QPrinter::Error; }

private:
    std::unique_ptr<QPrinter> m_printer;
    int m_copies;
    bool m_deviceCopies;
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

MsgAnswer QtPlatform::showMessage(const QString& text, const QString& title, MsgIcon icon,
                                  MsgButtons buttons)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(title);
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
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
    if (buttons == MsgButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MsgAnswer::Ok;
}

void QtPlatform::beep()
{
    QApplication::beep();
}

std::optional<QString> QtPlatform::getSaveFileName(const SaveFileRequest& request)
{
    QFileDialog dialog(dialogParent(), request.title, m_drives.map(request.initDir),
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

std::unique_ptr<PrintTarget> QtPlatform::choosePrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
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
    // No effects: the display settings hold no strike-out or underline.
    for (QCheckBox* effect : dialog.findChildren<QCheckBox*>()) {
        if (auto* group = qobject_cast<QGroupBox*>(effect->parentWidget()))
            group->hide();
        effect->hide();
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
    return s * 15;
}

QDate QtPlatform::today() const
{
    return QDate::currentDate();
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
