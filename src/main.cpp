// StartUp: read the settings, show the splash window, load and show the main window.

#include "app/settings.h"
#include "forms/frmMain.h"
#include "forms/frmSplash.h"
#include "platform/console.h"
#include "platform/endsignals.h"
#include "platform/heap.h"
#include "platform/qtplatform.h"
#include "platform/runningcopy.h"
#include "widgets/appearance.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QSessionManager>

#include <cstdio>
#include <cstring>

namespace {

// --help and --version are answered before any window system is reached, so that they work
// without a display and open no window where there is one. -1: not asked, start the program.
int answerCommandLine(int argc, char** argv)
{
    if (argc != 2)
        return -1;
    const bool version = std::strcmp(argv[1], "--version") == 0;
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    if (version || help)
        tessavel::useCallersConsole();
    if (version) {
        std::fputs("tessavel " TESSAVEL_VERSION "\n", stdout);
        return 0;
    }
    if (help) {
        std::fputs("usage: tessavel [--help | --version]\n"
                   "Reads, searches and annotates the book Tessavel in a window of its own.\n"
                   "Help, Contents (F1) in the program lists its keys; man tessavel tells where\n"
                   "the book, the notes and the settings are kept.\n",
                   stdout);
        return 0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int answered = answerCommandLine(argc, argv); answered >= 0)
        return answered;
    tessavel::mapLargeBlocksApart();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vornik"));
    // A second copy would show notes the first one changes and write over them: it brings
    // the running copy to the front instead, and ends.
    tessavel::RunningCopy copy(tessavel::RunningCopy::standardFolder());
    const tessavel::RunningCopy::Role role = copy.claim();
    if (role == tessavel::RunningCopy::Role::Second)
        return 0;
    if (role == tessavel::RunningCopy::Role::Blocked) {
        // Never an end without a word: the user learns what keeps the program from starting.
        QMessageBox::critical(nullptr, tessavel::kTitle, copy.problem());
        return 1;
    }

    // One light look on every desktop, dark ones included; the page keeps the user's colours.
    tessavel::useProgramLook();
    // Message boxes and common dialogs in a small sans-serif face like the program's windows,
    // which set their own control font; the page and note boxes take the user's own font.
    QFont ui(QStringLiteral("Arial"));
    ui.setPointSizeF(8.25);
    QApplication::setFont(ui);

    tessavel::QtPlatform platform(tessavel::DriveMap::standard(),
                                  tessavel::IniSettings::standardFolder());
    tessavel::AppState state;
    tessavel::LoadSettings(state, platform.settings());

    auto* splash = new tessavel::frmSplash(platform);
    splash->show();
    QApplication::processEvents();

    tessavel::frmMain main(state, platform);
    if (!main.Form_Load()) {
        delete splash;
        return 1; // the book is missing or unusable: end at once, nothing saved
    }
    delete splash;
    QObject::connect(&main, &tessavel::frmMain::programEnded, &app,
                     [] { QCoreApplication::exit(0); });
    QObject::connect(&copy, &tessavel::RunningCopy::showRequested, &main, [&main] {
        if (main.isMinimized())
            main.showNormal();
        main.raise();
        main.activateWindow();
    });
    // A signal or the end of the desktop session ends the program as Exit does: notes written,
    // settings saved.
    tessavel::EndSignals ends;
    QObject::connect(&ends, &tessavel::EndSignals::endRequested, &main,
                     [&main] { main.endFromOutside(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                     [&main](QSessionManager&) { main.endFromOutside(); });
    main.show();
    main.openRecordSet();
    return app.exec();
}
