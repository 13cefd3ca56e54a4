#!/usr/bin/env bash
# Builds the Debian package, validates what it installs (lintian among the validators) and, on a
# machine that may be changed, installs it with apt, starts the installed program under Xvfb
# and removes it again.
#
#   scripts/test-package.sh [--build-dir DIR]
#
# The package is built in its own build folder (default: build-pkg in the source tree),
# configured for the prefix /usr, because the program finds its installed book through the
# data folder compiled into it; the developer's build is left alone.
#
# Installing a package is intrusive, so that step runs only when CI=true or
# TESSAVEL_PACKAGE_TEST_INSTALL=1; otherwise the script passes after building and validating.
# Exit status: 0 passed, 1 failed, 77 could not run here (ctest reports a skip). In CI a
# missing tool is a failure, since scripts/install-deps.sh --test provides every one.
set -euo pipefail

SOURCE_DIR=$(cd "$(dirname "$0")/.." && pwd)
SELF="$SOURCE_DIR/scripts/$(basename "$0")"
SKIP=77
GUI_TIMEOUT=30

in_ci() { [ "${CI:-}" = "true" ]; }
may_install() { in_ci || [ "${TESSAVEL_PACKAGE_TEST_INSTALL:-}" = "1" ]; }

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A missing tool fails the test in CI and skips it elsewhere.
cannot_run() {
    if in_ci; then
        fail "$*"
    fi
    echo "SKIP: $*" >&2
    exit "$SKIP"
}

need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || cannot_run "$tool is not installed (scripts/install-deps.sh --test)"
    done
}

# ---------------------------------------------------------------------------------------------
# Run under xvfb-run by the install step: start the installed program as an ordinary user, from
# an empty folder with an empty home, and check that it opens the installed book on its first
# page. Arguments: the work folder, the user to run as, the folder for screenshots.
gui_check() {
    local work=$1 user=$2 artefacts=$3
    local uid gid
    uid=$(id -u "$user")
    gid=$(id -g "$user")

    # xvfb-run's cookie is readable by root only; the program runs as another user.
    cp "$XAUTHORITY" "$work/xauthority"
    chown "$uid:$gid" "$work/xauthority"
    chmod 600 "$work/xauthority"

    APP_PID=
    # shellcheck disable=SC2317 # called through the trap
    stop_app() { if [ -n "${APP_PID:-}" ]; then kill "$APP_PID" 2>/dev/null || true; fi; }
    trap stop_app EXIT

    # Starts the program and waits for its main window; no message box may come up.
    start_installed() {
        local main='' box=''
        (cd "$work/run" &&
            exec setpriv --reuid "$uid" --regid "$gid" --clear-groups \
                env -i HOME="$work/home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin \
                LANG=C.UTF-8 DISPLAY="$DISPLAY" XAUTHORITY="$work/xauthority" \
                XDG_RUNTIME_DIR="$work/runtime" /usr/bin/tessavel) >>"$work/app.log" 2>&1 &
        APP_PID=$!
        for _ in $(seq 1 $((GUI_TIMEOUT * 10))); do
            kill -0 "$APP_PID" 2>/dev/null || { cat "$work/app.log" >&2; fail "the installed program ended at start"; }
            main=$(xdotool search --onlyvisible --name '^Tessavel - ' 2>/dev/null) && break
            sleep 0.1
        done
        [ -n "$main" ] || { cat "$work/app.log" >&2; fail "the installed program showed no main window"; }
        WID=${main%%$'\n'*}
        if box=$(xdotool search --onlyvisible --name '^Tessavel$' 2>/dev/null); then
            mkdir -p "$artefacts"
            command -v import >/dev/null 2>&1 && import -window root "$artefacts/installed-message.png"
            fail "the installed program shows a message box (screenshot in $artefacts)"
        fi
    }

    quit_installed() {
        xdotool windowfocus --sync "$WID" || true
        xdotool key --delay 60 ctrl+x
        for _ in $(seq 1 50); do
            if ! kill -0 "$APP_PID" 2>/dev/null; then
                wait "$APP_PID" || fail "the installed program ended with status $?"
                APP_PID=
                return 0
            fi
            sleep 0.1
        done
        fail "the installed program did not end on Ctrl+X"
    }

    # The first start copies the installed book for the user's notes without a message.
    local copy_check=${TESSAVEL_PACKAGE_TEST_USER_COPY-1}
    start_installed
    local title=
    for _ in $(seq 1 50); do
        title=$(xdotool getwindowname "$WID")
        case "$title" in "Tessavel - Section: 1 "*) break ;; esac
        sleep 0.1
    done
    case "$title" in
        "Tessavel - Section: 1 "*) echo "ok: the installed program shows '$title'" ;;
        *) fail "window title '$title' is not the first page" ;;
    esac
    if command -v import >/dev/null 2>&1; then
        mkdir -p "$artefacts"
        import -window root "$artefacts/installed-first-start.png" || true
    fi
    quit_installed

    # The installed book is read-only for users: the first start copied it to the user's own
    # place without a word and opened the copy. A note written there is in the copy at the next
    # start, and the installed book is left as it was.
    if [ -n "$copy_check" ]; then
        local copy="$work/home/.local/share/vornik/vornik.mdb"
        [ -f "$copy" ] || fail "no user's copy of the book at $copy after the first start"
        [ "$(stat -c %u "$copy")" = "$uid" ] || fail "the user's copy is not the user's"
        start_installed # a later start finds the copy first and says nothing
        eval "$(xdotool getwindowgeometry --shell "$WID")"
        # the note box stands just above the row of frames along the bottom edge
        xdotool mousemove --window "$WID" $((WIDTH / 2)) $((HEIGHT - 110)) click 1
        sleep 0.3
        xdotool type --delay 30 "written in the installed program"
        sleep 2.5 # the note is saved after two seconds without typing
        quit_installed
        if command -v sqlite3 >/dev/null 2>&1; then
            local note
            note=$(sqlite3 "$copy" "SELECT note FROM tblMain WHERE ID = 1")
            # the mouse crossing the empty note box first put the single space in it
            [ "$note" = " written in the installed program" ] || fail "the note is not in the user's copy (found '$note')"
            [ -z "$(sqlite3 /usr/share/vornik/vornik.mdb 'SELECT note FROM tblMain WHERE note IS NOT NULL')" ] ||
                fail "the installed book was written"
            echo "ok: the note is in the user's copy and the installed book is untouched"
        fi
        echo "ok: the user's copy exists and a second start opens it without a word"
    else
        echo "skipped: the user's copy of the read-only book (TODO, not built yet)"
    fi
}

if [ "${1:-}" = "--gui-check" ]; then
    shift
    gui_check "$@"
    exit 0
fi

# ---------------------------------------------------------------------------------------------
BUILD_DIR=$SOURCE_DIR/build-pkg
while [ $# -gt 0 ]; do
    case "$1" in
        --build-dir) BUILD_DIR=$2; shift 2 ;;
        *) echo "usage: $0 [--build-dir DIR]" >&2; exit 2 ;;
    esac
done

need cmake cpack dpkg dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian

WORK=$(mktemp -d)
INSTALLED=
cleanup() {
    if [ -n "$INSTALLED" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y tessavel >/dev/null 2>&1 || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

echo "== building the package in $BUILD_DIR"
generator=()
if command -v ninja >/dev/null 2>&1; then
    generator=(-G Ninja)
fi
if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
    generator=() # an existing build folder keeps its generator
fi
cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_INSTALL_PREFIX=/usr \
    -DTESSAVEL_BUILD_TESTS=OFF -DTESSAVEL_BUILD_BENCH=OFF >"$WORK/configure.log" 2>&1 ||
    { cat "$WORK/configure.log" >&2; fail "configure failed"; }
cmake --build "$BUILD_DIR" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >"$WORK/build.log" 2>&1 ||
    { tail -50 "$WORK/build.log" >&2; fail "build failed"; }
rm -f "$BUILD_DIR"/tessavel_*.deb
(cd "$BUILD_DIR" && cpack -G DEB) >"$WORK/cpack.log" 2>&1 ||
    { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }

VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")
ARCH=$(dpkg --print-architecture)
DEB=$BUILD_DIR/tessavel_${VERSION}_${ARCH}.deb
[ -f "$DEB" ] || fail "cpack made no $DEB"
echo "ok: $(basename "$DEB")"

echo "== package metadata"
field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = tessavel ] || fail "package name is '$(field Package)'"
[ "$(field Version)" = "$VERSION" ] || fail "package version is '$(field Version)', not $VERSION"
depends=$(field Depends)
for dep in libqt6widgets6 libqt6printsupport6 libsqlite3-0 libc6; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
grep -q fonts-liberation2 <<<"$(field Recommends)" || fail "Recommends lacks fonts-liberation2"
echo "ok: Depends: $depends"

echo "== package contents"
STAGE=$WORK/stage
dpkg-deb -x "$DEB" "$STAGE"
expect_file() { # path mode
    local path=$STAGE$1
    [ -f "$path" ] || fail "the package has no $1"
    [ "$(stat -c %a "$path")" = "$2" ] || fail "$1 has mode $(stat -c %a "$path"), not $2"
}
expect_file /usr/bin/tessavel 755
expect_file /usr/bin/tessavel-import 755
expect_file /usr/share/vornik/vornik.mdb 644
expect_file /usr/share/applications/org.tessavel.StudyTool.desktop 644
expect_file /usr/share/metainfo/org.tessavel.StudyTool.metainfo.xml 644
expect_file /usr/share/icons/hicolor/scalable/apps/tessavel.svg 644
for size in 16 22 24 32 48 64 128 256; do
    expect_file /usr/share/icons/hicolor/${size}x${size}/apps/tessavel.png 644
done
expect_file /usr/share/man/man1/tessavel.1.gz 644
expect_file /usr/share/man/man1/tessavel-import.1.gz 644
expect_file /usr/share/doc/tessavel/copyright 644
expect_file /usr/share/doc/tessavel/changelog.gz 644
if dpkg-deb -c "$DEB" | grep -Ev '^[-d]rw[-x]r-[-x]r-[-x] root/root ' | grep -q .; then
    dpkg-deb -c "$DEB" >&2
    fail "a file in the package is not root's or is writable by others"
fi
# The book the installed program opens is the one the build made, not an empty file.
cmp -s "$BUILD_DIR/vornik.mdb" "$STAGE/usr/share/vornik/vornik.mdb" || fail "the packaged book differs from the built one"
"$STAGE/usr/bin/tessavel-import" --help | grep -q '^usage: tessavel-import' || fail "the packaged importer does not run"
# Both answer --version without a display.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$STAGE/usr/bin/tessavel" --version)" = "tessavel $VERSION" ] ||
    fail "the packaged program does not give its version"
[ "$(env -u DISPLAY "$STAGE/usr/bin/tessavel-import" --version)" = "tessavel-import $VERSION" ] ||
    fail "the packaged importer does not give its version"
echo "ok: files, modes and owners"

echo "== desktop entry and AppStream metadata"
desktop-file-validate "$STAGE/usr/share/applications/org.tessavel.StudyTool.desktop" ||
    fail "desktop-file-validate"
appstreamcli validate --no-net "$STAGE/usr/share/metainfo/org.tessavel.StudyTool.metainfo.xml" ||
    fail "appstreamcli validate"
# The tree check also ties the metadata to its desktop entry and icon.
appstreamcli validate-tree --no-net "$STAGE" || fail "appstreamcli validate-tree"
for page in tessavel tessavel-import; do
    zcat "$STAGE/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH ${page^^} 1" || fail "man page $page.1 has no title"
    if command -v man >/dev/null 2>&1; then
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$STAGE/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null) ||
            fail "man cannot format $page.1: $warnings"
        [ -z "$warnings" ] || fail "man page $page.1: $warnings"
    fi
done
# The changelog's latest entry is this version.
changelog_version=$(zcat "$STAGE/usr/share/doc/tessavel/changelog.gz" | sed -n '1s/^tessavel (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$VERSION" ] || fail "the changelog's latest entry is '$changelog_version', not $VERSION"
echo "ok: validated"

# Debian's own checks of a package: any error or warning fails the test (information and
# pedantic notes are shown but do not count).
echo "== lintian"
status=0
lintian --info --display-info --tag-display-limit 0 "$DEB" >"$WORK/lintian.log" 2>&1 || status=$?
cat "$WORK/lintian.log"
# 0: no errors, 1: errors found (read from the tags below); anything else: lintian failed.
[ "$status" -le 1 ] || fail "lintian did not run (status $status)"
if grep -Eq '^[EW]: ' "$WORK/lintian.log"; then
    fail "lintian reports errors or warnings"
fi
# The hardening tags are only informational here, yet a program that lost its hardening
# flags must not pass.
if grep -Eq '^I: .* hardening-' "$WORK/lintian.log"; then
    fail "lintian reports a program built without hardening"
fi
echo "ok: lintian"

if ! may_install; then
    echo "done: the package was built and validated; installing it runs only with CI=true or" \
        "TESSAVEL_PACKAGE_TEST_INSTALL=1"
    exit 0
fi

# ---------------------------------------------------------------------------------------------
echo "== installing the package with apt"
[ "$(id -u)" -eq 0 ] || cannot_run "installing the package needs root"
need apt-get apt-cache xvfb-run xdotool setpriv ldd
INSTALLED=1
DEBIAN_FRONTEND=noninteractive apt-get install -y "$DEB" >"$WORK/apt.log" 2>&1 ||
    { cat "$WORK/apt.log" >&2; fail "apt-get install of the package failed"; }
dpkg-query -W -f '${Status}' tessavel | grep -q 'install ok installed' || fail "tessavel is not installed"
echo "ok: installed $(dpkg-query -W -f '${Version}' tessavel)"

# Every library the program and Qt's X11 plugin load must come from a package that installing
# tessavel pulls in, or the package would not run on a machine without the build packages.
echo "== dependencies cover what the program loads"
closure=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances tessavel | grep -v '^ ' | sed 's/:.*//' | sort -u)
owner_of() {
    local path=$1 candidate out
    for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
        if out=$(dpkg -S "$candidate" 2>/dev/null); then
            out=${out%%: *}
            echo "${out%%:*}"
            return 0
        fi
    done
    return 1
}
plugin=$(dpkg -S '*/qt6/plugins/platforms/libqxcb.so' 2>/dev/null | sed -n '1s/^[^ ]*: //p') || true
[ -n "$plugin" ] || fail "Qt's X11 platform plugin is not installed"
grep -qx "$(owner_of "$plugin")" <<<"$closure" || fail "Qt's X11 platform plugin $plugin is in no dependency"
for object in /usr/bin/tessavel /usr/bin/tessavel-import "$plugin"; do
    if ldd "$object" | grep -q 'not found'; then
        ldd "$object" >&2
        fail "$object needs a library that is not there"
    fi
    while read -r lib; do
        pkg=$(owner_of "$lib") || fail "$lib (needed by $object) belongs to no package"
        grep -qx "$pkg" <<<"$closure" || fail "$lib (needed by $object) is in $pkg, which tessavel does not depend on"
    done < <(ldd "$object" | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p')
done
echo "ok: every library is in a dependency"

echo "== starting the installed program under Xvfb"
user=root
if id nobody >/dev/null 2>&1; then
    user=nobody # an ordinary user, for whom the installed book is read-only
fi
mkdir -p "$WORK/gui/home" "$WORK/gui/run" "$WORK/gui/runtime"
chmod 755 "$WORK" "$WORK/gui"
chmod 700 "$WORK/gui/runtime"
chown -R "$(id -u "$user"):$(id -g "$user")" "$WORK/gui"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$SELF" --gui-check "$WORK/gui" "$user" \
    "$BUILD_DIR/package-artefacts"
# The program must not have written to the shared book (or to any other installed file).
dpkg --verify tessavel || fail "an installed file changed"
echo "ok: installed files unchanged"

echo "== removing the package"
DEBIAN_FRONTEND=noninteractive apt-get remove -y tessavel >"$WORK/apt-remove.log" 2>&1 ||
    { cat "$WORK/apt-remove.log" >&2; fail "apt-get remove failed"; }
INSTALLED=
[ ! -e /usr/bin/tessavel ] || fail "/usr/bin/tessavel is still there after removal"
[ ! -e /usr/share/vornik/vornik.mdb ] || fail "the book is still there after removal"
echo "done: the package installs, starts on its first page and removes cleanly"
