# Cross-builds for 64-bit Windows on Debian with g++-mingw-w64-x86-64-posix (the posix thread
# model: std::thread and std::mutex need it, and Qt is built with it too).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

# Look for headers and libraries only in the cross prefixes (the Windows Qt and SQLite), and
# for programs only on the build machine.
# TESSAVEL_WIN_PREFIXES (a list, from the environment so try_compile sees it too) names them.
set(CMAKE_FIND_ROOT_PATH /usr/${triple} $ENV{TESSAVEL_WIN_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
