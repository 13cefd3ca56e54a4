#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tessavel::test {

namespace {
const QString kBookFile = QStringLiteral("c:\\vornik\\vornik.mdb");
}

QString installBook(FakePlatform& platform, const Sections& sections)
{
    const QString path = platform.localPath(kBookFile);
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    writeBook(path, sections);
    return path;
}

QString installShippedBook(FakePlatform& platform)
{
    const QString path = platform.localPath(kBookFile);
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    QFile book(shippedBookFile());
    if (!book.copy(path))
        qFatal("cannot copy the shipped book from %s to %s: %s", qPrintable(shippedBookFile()),
               qPrintable(path), qPrintable(book.errorString()));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

std::unique_ptr<frmMain> openMainWindow(AppState& state, FakePlatform& platform)
{
    auto w = std::make_unique<frmMain>(state, platform);
    if (!w->Form_Load())
        return nullptr;
    w->show();
    w->openRecordSet();
    return w;
}

std::unique_ptr<frmMain> openMainWindow(AppState& state, FakePlatform& platform,
                                        const Sections& book, int paragraphsPerPage)
{
    installBook(platform, book);
    state.gSettings.ParagraphsPerPage = qint16(paragraphsPerPage);
    return openMainWindow(state, platform);
}

QWidget* topLevel(const QString& objectName)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            return w;
    return nullptr;
}

void goTo(frmMain& w, const QString& roman)
{
    w.records().findFirst(Condition::romanEquals(roman));
}

QString roman(frmMain& w)
{
    return w.records().field(u"roman").toString();
}

MainWindowFixture::MainWindowFixture(const Sections& book, Open when)
{
    installBook(platform, book);
    if (when == Open::Now)
        open();
}

MainWindowFixture::MainWindowFixture(ShippedBook, Open when)
{
    installShippedBook(platform);
    if (when == Open::Now)
        open();
}

QString MainWindowFixture::bookPath() const
{
    return platform.localPath(kBookFile);
}

} // namespace tessavel::test
