# Shared steps of the end-to-end tests. Each test runs under its own X display (xvfb-run -a)
# with a window manager (openbox, as on a desktop: frames, activation, focus returning to the
# main window), a home folder of its own, a copy of the shipped book in a fresh working folder,
# and the artefacts (screenshots) in the folder given as third argument. E2E_NO_WM=1 runs
# without the window manager.
set -euo pipefail

APP=$(readlink -f "$1")
BOOK=$(readlink -f "$2")
ARTEFACTS=$3
unset QT_QPA_PLATFORM # the real program on the X display, whatever the caller set
mkdir -p "$ARTEFACTS"
WORK=$(mktemp -d)
export HOME=$WORK/home
export XDG_CONFIG_HOME=$HOME/.config
export XDG_DATA_HOME=$HOME/.local/share
# The program runs one copy per user, guarded in the runtime folder: each test has its own.
export XDG_RUNTIME_DIR=$WORK/runtime
mkdir -p "$HOME" "$WORK/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$BOOK" "$WORK/run/vornik.mdb"
APP_PID=
WM_PID=

# The window manager, started once per test before the program; stopped by cleanup.
start_wm() {
    [ "${E2E_NO_WM:-0}" = 1 ] && return 0
    command -v openbox >/dev/null || { echo "openbox is not installed" >&2; exit 1; }
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    # Ready once it owns the screen's window-manager selection; with many tests starting at once
    # that can take a while.
    for _ in $(seq 1 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$WM_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "openbox did not start:" >&2
    cat "$WORK/openbox.log" >&2
    exit 1
}

fail() {
    echo "FAIL: $*" >&2
    shot "failure-$(basename "$0" .sh)" || true
    exit 1
}

# Waits up to SECONDS for windows whose name matches and prints their ids. xdotool ends with an
# X error when a window goes away while it looks at it (the splash does at every start), so it
# is asked again.
find_window() {
    local pattern=$1 deadline=$((SECONDS + $2)) found
    while :; do
        if found=$(xdotool search --name "$pattern" 2>/dev/null) && [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

start_app() {
    [ -n "$WM_PID" ] || start_wm
    (cd "$WORK/run" && exec "$APP") >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    local found
    found=$(find_window '^Tessavel - ' 30) || fail "no main window"
    WID=${found%%$'\n'*}
    xdotool windowfocus --sync "$WID" || true
}

title() {
    xdotool getwindowname "$WID"
}

# Waits until the main window's title matches a pattern (grep -E).
wait_title() {
    local pattern=$1
    for _ in $(seq 1 100); do
        if title | grep -Eq "$pattern"; then
            return 0
        fi
        sleep 0.1
    done
    fail "title '$(title)' does not match '$pattern'"
}

# Waits for a window whose name matches, and prints its id.
wait_window() {
    local found
    found=$(find_window "$1" 15) || return 1
    echo "${found%%$'\n'*}"
}

# Presses the keys (one xdotool key argument, split on blanks), waits for the window whose name
# matches, gives it the focus and prints its id; fails (status 1) when no such window comes.
open_dialog() {
    local w
    # shellcheck disable=SC2086 # the keys are meant to be split
    key $1
    w=$(wait_window "$2") || return 1
    xdotool windowfocus --sync "$w" || true
    echo "$w"
}

# Waits up to three seconds for every window whose name matches to go; fails (status 1) if one
# is still there.
wait_gone() {
    for _ in $(seq 1 30); do
        xdotool search --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Waits until no window of that title is shown; a dialog the program keeps for its next opening
# stays, hidden.
wait_hidden() {
    for _ in $(seq 1 20); do
        [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)" ] && return 0
        sleep 0.1
    done
    return 1
}

# A session bus and an accessibility bus of the test's own, which the program and the test's
# reader share. The test's EXIT trap calls end_buses.
ATSPI_PID=
start_buses() {
    eval "$(dbus-launch --sh-syntax)"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/atspi.log" 2>&1 &
    ATSPI_PID=$!
    for _ in $(seq 1 50); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
        sleep 0.1
    done
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
end_buses() {
    [ -n "$ATSPI_PID" ] && kill "$ATSPI_PID" 2>/dev/null || true
    [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
}

key() {
    xdotool key --delay 60 "$@"
    sleep 0.3
}

type_text() {
    xdotool type --delay 40 "$1"
    sleep 0.2
}

# Types a file name into the save dialog that has the focus, saves, and waits for the file.
save_as() {
    key ctrl+a
    type_text "$1"
    key Return
    for _ in $(seq 1 50); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

shot() {
    import -window root "$ARTEFACTS/$1.png"
}

# Ends the program with Ctrl+X and waits for it to exit.
quit_app() {
    xdotool windowfocus --sync "$WID" || true
    key ctrl+x
    for _ in $(seq 1 50); do
        kill -0 "$APP_PID" 2>/dev/null || { wait "$APP_PID" || true; return 0; }
        sleep 0.1
    done
    kill "$APP_PID" || true
    fail "the program did not end on Ctrl+X"
}

# The book and the settings file the program uses in this test.
DB=$WORK/run/vornik.mdb
INI=$XDG_CONFIG_HOME/vornik.ini

# The note of the section with this number, as another program reads the file.
note_of() {
    sqlite3 "$DB" "SELECT note FROM tblMain WHERE roman = '$1';"
}

section_in_title() {
    title | sed -nE 's/^Tessavel - Section: ([0-9]+) .*/\1/p'
}

# Go to page with F5: types the page, presses Enter, waits for a title that shows it (or that
# matches the pattern given), and gives the main window the focus again.
goto_page() {
    local page=$1 pattern=${2:-"^Tessavel - Section: [0-9]+  pp?\\.$1"}
    key F5
    local dlg
    dlg=$(wait_window '^Go to page') || fail "no Go to page dialog"
    xdotool windowfocus --sync "$dlg" || true
    key ctrl+a
    type_text "$page"
    key Return
    wait_title "$pattern"
    xdotool windowfocus --sync "$WID" || true
}

# Clicks into the note box: it lies just above the frames along the bottom of the window.
click_note_box() {
    local height
    height=$(xdotool getwindowgeometry "$WID" | sed -nE 's/.*Geometry: [0-9]+x([0-9]+).*/\1/p')
    xdotool mousemove --sync --window "$WID" 300 $((height - 108)) click 1
    sleep 0.3
}

# Opens the Feast wizard from the Tools menu by keyboard and gives it the focus; sets FEAST.
open_feast_wizard() {
    xdotool windowfocus --sync "$WID" || true
    key alt+t
    # the wizard is the last entry of the Tools menu
    FEAST=$(open_dialog "Up Return" '^19-Day Feast Preparation Wizard$') || fail "no wizard"
}

cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
