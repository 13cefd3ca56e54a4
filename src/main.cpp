// StartUp: read the settings, show the splash window, load and show the main window.

#include "app/settings.h"
#include "forms/appearance.h"
#include "forms/frmMain.h"
#include "forms/frmSplash.h"
#include "platform/endsignals.h"
#include "platform/qtplatform.h"
#include "platform/runningcopy.h"

#include <QApplication>
#include <QFont>
#include <QSessionManager>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vornik"));
    // A second copy would show notes the first one changes and write over them: it brings
    // the running copy to the front instead, and ends.
    tessavel::RunningCopy copy(tessavel::RunningCopy::standardFolder());
    if (copy.claim() == tessavel::RunningCopy::Role::Second)
        return 0;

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
                     [&main] { main.EndFromOutside(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                     [&main](QSessionManager&) { main.EndFromOutside(); });
    main.show();
    main.OpenRecordSet();
    return app.exec();
}
