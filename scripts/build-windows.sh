#!/usr/bin/env bash
# Builds the Windows program from nothing on Debian 12: a cross-built Qt and SQLite from Debian's
# own source packages, the program, the importer and the book with mingw-w64, an NSIS installer
# and a zip; then checks it under Wine (every QtTest program offscreen, and the installed program
# on a virtual desktop). The cross-built Qt is kept in a cache outside the clone, keyed by its
# version, so only the first run pays for it.
#
#   scripts/build-windows.sh [--no-check] [--stage qt]
#
# Environment: TESSAVEL_WIN_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/tessavel-win),
# TESSAVEL_WIN_JOBS (default: the cores, at most 8), TESSAVEL_WIN_BUILD (default build-windows).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

check=1
stage=all
while [ $# -gt 0 ]; do
    case "$1" in
        --no-check) check=0 ;;
        --stage) stage=$2; shift ;;
        *) echo "usage: $0 [--no-check] [--stage qt]" >&2; exit 2 ;;
    esac
    shift
done

qt_version=6.4.2
cache=${TESSAVEL_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessavel-win}
jobs=${TESSAVEL_WIN_JOBS:-$(nproc)}
[ "$jobs" -le 8 ] || jobs=8
build=${TESSAVEL_WIN_BUILD:-$repo/build-windows}
qt_prefix=$cache/qt-$qt_version
triple=x86_64-w64-mingw32
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
mkdir -p "$cache"

step() { printf '== %s (%s)\n' "$*" "$(date +%T)"; }

# --- 1. The Debian packages ------------------------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine wine64 nsis zip
          build-essential libsqlite3-dev sqlite3 dpkg-dev cmake ninja-build perl python3 tcl qt6-base-dev qt6-base-dev-tools
          xvfb xauth xdotool openbox imagemagick fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    step "installing ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# --- 2. Debian's source packages, through a deb-src list of our own ---------------------------
# The system's lists stay untouched: apt reads only this folder's list and keeps its indexes here.
aptdir=$cache/apt
apt_private=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$aptdir/sources.list.d"
             -o Dir::State::Lists="$aptdir/lists" -o Dir::Cache="$aptdir/cache"
             -o Debug::NoLocking=1)
# As root the downloads land in root's own folder, which apt's sandbox user cannot enter.
[ "$(id -u)" -ne 0 ] || apt_private+=(-o APT::Sandbox::User=root)
fetch_source() { # package version folder
    local pkg=$1 version=$2 dir=$3
    [ -d "$dir" ] && return 0
    mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial" "$cache/src"
    cat > "$aptdir/sources.list.d/debian-src.sources" <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    if [ ! -e "$aptdir/lists/updated" ]; then
        step "reading Debian's source index"
        apt-get "${apt_private[@]}" update
        touch "$aptdir/lists/updated"
    fi
    step "fetching the $pkg $version source"
    rm -rf "$cache/src/tmp-$pkg" && mkdir -p "$cache/src/tmp-$pkg"
    (cd "$cache/src/tmp-$pkg" && apt-get "${apt_private[@]}" source --download-only "$pkg=$version" &&
        dpkg-source -x ./*.dsc unpacked)
    mv "$cache/src/tmp-$pkg/unpacked" "$dir"
    rm -rf "$cache/src/tmp-$pkg"
}

# --- 3. Qt, cross-built once into the cache -------------------------------------------------
build_qt() {
    [ -e "$qt_prefix/.complete" ] && { step "Qt $qt_version from the cache ($qt_prefix)"; return 0; }
    local src=$cache/src/qt6-base-$qt_version
    # The same Debian revision as the build machine's Qt, whose moc, rcc and uic the cross-build uses.
    fetch_source qt6-base "$(dpkg-query -W -f='${Version}' qt6-base-dev)" "$src"
    step "cross-building Qt $qt_version with -j$jobs (the first run only)"
    local qtbuild=$cache/src/qt-build
    rm -rf "$qtbuild" "$qt_prefix" && mkdir -p "$qtbuild"
    # Only what the program and its tests use. The +dfsg tarball lacks the tablet library's
    # headers the windows plugin would include: no tablet events (a study tool does not need them).
    (cd "$qtbuild" && "$src/configure" -prefix "$qt_prefix" -xplatform win32-g++ -release \
        -opensource -confirm-license -nomake examples -nomake tests -nomake benchmarks \
        -no-icu -no-opengl -no-dbus -no-feature-sql -no-feature-tabletevent -no-feature-xml \
        -qt-zlib -qt-pcre -qt-harfbuzz -qt-freetype -qt-libpng -qt-libjpeg -no-sql-sqlite \
        -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF) > "$cache/qt-configure.log" 2>&1 ||
        { tail -40 "$cache/qt-configure.log"; exit 1; }
    cmake --build "$qtbuild" --parallel "$jobs" > "$cache/qt-build.log" 2>&1 ||
        { tail -40 "$cache/qt-build.log"; exit 1; }
    cmake --install "$qtbuild" > "$cache/qt-install.log" 2>&1
    touch "$qt_prefix/.complete"
    # The source (over 400 MB unpacked) can be fetched again; the prefix is what is kept.
    rm -rf "$qtbuild" "$src"
}

build_qt
[ "$stage" = qt ] && exit 0

# --- 4. SQLite from Debian's source ---------------------------------------------------------
# Debian's sqlite3 source holds the separate sources, not the one-file amalgamation: the
# amalgamation is made on this machine, then compiled for Windows into a static library.
sqlite_version=$(dpkg-query -W -f='${Version}' libsqlite3-dev)
sqlite_prefix=$cache/sqlite-$sqlite_version
build_sqlite() {
    [ -e "$sqlite_prefix/.complete" ] && return 0
    local src=$cache/src/sqlite3-$sqlite_version
    fetch_source sqlite3 "$sqlite_version" "$src"
    step "building SQLite $sqlite_version for Windows"
    local work=$cache/src/sqlite-build
    rm -rf "$work" "$sqlite_prefix" && mkdir -p "$work" "$sqlite_prefix/include" "$sqlite_prefix/lib"
    (cd "$work" && "$src/configure" > configure.log 2>&1 && make sqlite3.c > make.log 2>&1) ||
        { tail -20 "$work"/*.log; exit 1; }
    # The options the program relies on (defensive mode, no extension loading from a book).
    "$triple-gcc-posix" -O2 -c "$work/sqlite3.c" -o "$work/sqlite3.o" \
        -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0 -DSQLITE_DEFAULT_FOREIGN_KEYS=0 \
        -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_USE_URI=0 -DSQLITE_WIN32_MALLOC
    "$triple-ar" rcs "$sqlite_prefix/lib/libsqlite3.a" "$work/sqlite3.o"
    cp "$work/sqlite3.h" "$work/sqlite3ext.h" "$sqlite_prefix/include/"
    touch "$sqlite_prefix/.complete"
    rm -rf "$work" "$src"
}
build_sqlite

# --- 5. The program, the importer and the book ----------------------------------------------
# The book is built by an importer for this machine (the file is the same on every system).
step "building the importer for this machine"
logs=$build/logs
mkdir -p "$logs"
host=$build/host
cmake -S . -B "$host" -G Ninja -DTESSAVEL_BUILD_TESTS=OFF -DTESSAVEL_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Release > "$logs/host-configure.log" 2>&1 ||
    { tail -30 "$logs/host-configure.log"; exit 1; }
cmake --build "$host" --target tessavel-import -j"$jobs" > "$logs/host-build.log" 2>&1 ||
    { tail -30 "$logs/host-build.log"; exit 1; }

step "cross-building the program and its tests"
export TESSAVEL_WIN_PREFIXES="$qt_prefix;$sqlite_prefix"
win=$build/win
cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$qt_prefix;$sqlite_prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DSQLite3_INCLUDE_DIR="$sqlite_prefix/include" -DSQLite3_LIBRARY="$sqlite_prefix/lib/libsqlite3.a" \
    -DTESSAVEL_HOST_IMPORTER="$host/tessavel-import" -DTESSAVEL_BUILD_BENCH=OFF \
    > "$logs/win-configure.log" 2>&1 || { tail -30 "$logs/win-configure.log"; exit 1; }
cmake --build "$win" -j"$jobs" > "$logs/win-build.log" 2>&1 ||
    { grep -B2 -A12 -m5 'error' "$logs/win-build.log" | head -80; exit 1; }

# --- 6. The folder, the installer and the zip -----------------------------------------------
version=$(sed -n 's/^project(tessavel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage_dir=$build/Tessavel
step "staging $stage_dir"
rm -rf "$stage_dir"
cmake --install "$win" --prefix "$stage_dir" > "$logs/install.log" 2>&1 ||
    { tail -20 "$logs/install.log"; exit 1; }
"$triple-strip" "$stage_dir"/*.exe
# Every library the program loads is in the folder (or part of Windows itself).
missing_dlls=$(cd "$stage_dir" && for f in *.exe *.dll plugins/*/*.dll; do
        "$triple-objdump" -p "$f" | sed -n 's/^\s*DLL Name: //p'
    done | sort -u | while read -r dll; do
        [ -e "$stage_dir/$dll" ] || [ -e "/usr/$triple/lib/$dll" ] && continue
        case "${dll,,}" in
            api-ms-*|kernel32.dll|user32.dll|gdi32.dll|shell32.dll|ole32.dll|oleaut32.dll|advapi32.dll|\
            comdlg32.dll|winspool.drv|ws2_32.dll|msvcrt.dll|imm32.dll|winmm.dll|uxtheme.dll|dwmapi.dll|\
            version.dll|netapi32.dll|userenv.dll|wtsapi32.dll|shlwapi.dll|setupapi.dll|crypt32.dll|\
            iphlpapi.dll|dnsapi.dll|secur32.dll|bcrypt.dll|mpr.dll|d3d9.dll|dxgi.dll|d3d11.dll|\
            comctl32.dll|authz.dll|ncrypt.dll|ntdll.dll|d3d12.dll|dwrite.dll|rpcrt4.dll|\
            shcore.dll|winhttp.dll|wtsapi32.dll|d2d1.dll|d3dcompiler_47.dll|uiautomationcore.dll) ;;
            *) echo "$dll" ;;
        esac
    done)
[ -z "$missing_dlls" ] || { echo "the folder lacks: $missing_dlls" >&2; exit 1; }

step "making the installer and the zip"
nsis_lists=$build/nsis
mkdir -p "$nsis_lists"
(cd "$stage_dir" && find . -type d | sed 's|^\./\?||' | sort) > "$nsis_lists/dirs"
(cd "$stage_dir" && find . -type f | sed 's|^\./||' | sort) > "$nsis_lists/files"
{
    while read -r d; do
        [ -n "$d" ] || continue
        printf 'CreateDirectory "$INSTDIR\\%s"\n' "${d//\//\\}"
    done < "$nsis_lists/dirs"
    while read -r f; do
        printf 'SetOutPath "$INSTDIR%s"\nFile "%s"\n' \
            "$(dirname "$f" | sed 's|^\.$||; s|^|\\|; s|^\\$||; s|/|\\|g')" "$stage_dir/$f"
    done < "$nsis_lists/files"
    printf 'SetOutPath "$INSTDIR"\n'
} > "$nsis_lists/install.nsh"
{
    while read -r f; do printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}"; done < "$nsis_lists/files"
    sort -r "$nsis_lists/dirs" | while read -r d; do
        if [ -n "$d" ]; then printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}"; fi
    done
} > "$nsis_lists/uninstall.nsh"
setup=$build/tessavel-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage_dir" -DFILES="$nsis_lists/install.nsh" \
    -DUNFILES="$nsis_lists/uninstall.nsh" -DOUTFILE="$setup" packaging/windows/tessavel.nsi
zipfile=$build/tessavel-$version-windows-x64.zip
rm -f "$zipfile"
(cd "$build" && zip -qr -X "$zipfile" Tessavel)
ls -l "$setup" "$zipfile"

[ "$check" -eq 1 ] || exit 0

# --- 7. Under Wine ---------------------------------------------------------------------------
export WINEPREFIX=$cache/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# Debian keeps wine64 out of PATH (beside its own wineserver).
PATH=$PATH:/usr/lib/wine
export PATH
if [ ! -e "$WINEPREFIX/.ready" ]; then
    step "making the Wine prefix"
    wineboot -i > "$cache/wineboot.log" 2>&1 || true
    wineserver -w
    touch "$WINEPREFIX/.ready"
fi
runtime_dir=$(dirname "$("$triple-g++-posix" -print-file-name=libstdc++-6.dll)")
export WINEPATH="Z:$qt_prefix/bin;Z:$runtime_dir;Z:/usr/$triple/lib"

step "every QtTest program under wine64, offscreen"
scripts/wine-tests.py "$win" "$qt_prefix" "$build/wine-tests"

step "the installed program under Wine on a virtual desktop"
tests/e2e/e2e_windows.sh "$setup" "$build/e2e-windows"
step "done"
