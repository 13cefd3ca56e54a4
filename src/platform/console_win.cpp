#include "platform/console.h"

#include <windows.h>

#include <cstdio>

namespace tessavel {

void useCallersConsole()
{
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN)
        return; // redirected: the answer goes where it was sent
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return; // started from the desktop: nobody to answer
    if (!std::freopen("CONOUT$", "w", stdout))
        FreeConsole();
}

} // namespace tessavel
