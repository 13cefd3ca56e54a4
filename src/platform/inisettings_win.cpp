// Where the settings file lives on Windows.

#include "platform/inisettings.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace tessavel {

QString IniSettings::standardFolder()
{
    // The roaming application data folder: settings, bookmarks and the community name follow
    // the user to every machine of their domain, as small per-user settings should.
    PWSTR path = nullptr;
    QString folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path) == S_OK)
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return folder;
}

} // namespace tessavel
