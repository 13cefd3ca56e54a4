#!/usr/bin/env bash
# The Windows program as a user meets it, under Wine on a virtual X desktop with a window
# manager: installed silently from the installer, started on the windows platform plugin from
# the program's folder (as the Start-menu entry starts it), then: the caption, a find that marks
# its hit, an export in Windows-1252 with CR LF, Exit writing vornik.ini, a second start that
# brings the first forward, a book in a folder with a non-ASCII name, and the silent uninstall.
#
#   tests/e2e/e2e_windows.sh tessavel-setup.exe ARTEFACTS
# Runs itself under xvfb-run. Needs WINEPREFIX (an initialised 64-bit prefix, copied, not changed).
set -euo pipefail
SETUP=$(readlink -f "$1")
ARTEFACTS=$(mkdir -p "$2" && readlink -f "$2")
if [ -z "${E2E_INSIDE_XVFB:-}" ]; then
    E2E_INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

WORK=$(mktemp -d)
export WINEPREFIX_ORIGINAL=$WINEPREFIX
cp -a "$WINEPREFIX" "$WORK/wine"
export WINEPREFIX=$WORK/wine
export WINEDEBUG=-all
unset WINEPATH # the installed program finds everything in its own folder
# The real program on the windows platform plugin, whatever the caller set for the tests.
for v in $(compgen -e | grep '^WINEQT_' || true); do unset "$v"; done
APP_PID=
WM_PID=
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    import -window root "$ARTEFACTS/failure-windows.png" || true
    exit 1
}
key() {
    xdotool key --delay 80 "$@"
    sleep 0.4
}
shot() { import -window root "$ARTEFACTS/$1.png"; }

openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

drive_c=$WINEPREFIX/drive_c
user_dir=$(ls -d "$drive_c/users/"* | grep -v '/Public$' | head -1)
program_dir="$drive_c/Program Files/Tessavel"
ini="$user_dir/AppData/Roaming/vornik.ini"

# --- install -------------------------------------------------------------------------------
wine64 "$SETUP" /S >"$WORK/setup.log" 2>&1 || fail "the installer failed"
wineserver -w
[ -f "$program_dir/tessavel.exe" ] || fail "nothing installed in $program_dir"
[ -f "$program_dir/vornik.mdb" ] || fail "the book is not beside the program"
[ -f "$program_dir/qt.conf" ] && [ -f "$program_dir/plugins/platforms/qwindows.dll" ] ||
    fail "qt.conf or the windows platform plugin is missing"
ls "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessavel.lnk" >/dev/null ||
    fail "no Start-menu entry"
echo "installed: $(ls "$program_dir" | wc -l) entries"
# A window program: started from the Start menu it opens no console beside its window. Its
# answers on the command line still reach whoever asked.
x86_64-w64-mingw32-objdump -p "$program_dir/tessavel.exe" | grep 'Subsystem.*Windows GUI' >/dev/null ||
    fail "tessavel.exe is a console program"
answer=$(cd "$program_dir" && timeout 60 wine64 'C:\Program Files\Tessavel\tessavel.exe' --version 2>"$WORK/version.err")
case $answer in tessavel\ *) ;; *) fail "--version answered: $answer" ;; esac

start_app() { # folder
    (cd "$1" && exec wine64 'C:\Program Files\Tessavel\tessavel.exe') >>"$WORK/app.log" 2>&1 &
    APP_PID=$!
    local found=
    # A window of the copy that just ended may still be going away: look again past it.
    for _ in 1 2 3; do
        found=$(timeout 60 xdotool search --sync --name '^Tessavel - ' 2>/dev/null) && break
        sleep 1
    done
    [ -n "$found" ] || fail "no main window"
    WID=${found%%$'\n'*}
    xdotool windowactivate --sync "$WID" 2>/dev/null || xdotool windowfocus --sync "$WID" || true
    sleep 1
}
title() { xdotool getwindowname "$WID"; }
quit_app() {
    xdotool windowactivate --sync "$WID" 2>/dev/null || true
    key ctrl+x
    for _ in $(seq 1 100); do
        kill -0 "$APP_PID" 2>/dev/null || { wait "$APP_PID" || true; APP_PID=; return 0; }
        sleep 0.1
    done
    fail "the program did not end on Ctrl+X"
}

# --- the caption and a find ----------------------------------------------------------------
start_app "$program_dir"
title | grep -Eq '^Tessavel - Section: 1  pp?\.' || fail "caption '$(title)'"
echo "caption: $(title)"
shot windows-main
key ctrl+f
xdotool type --delay 60 "rooftops" # only in section 22
key Return
for _ in $(seq 1 50); do title | grep -q '^Tessavel - Section: 22 ' && break; sleep 0.2; done
sleep 1
shot windows-find
title | grep -q '^Tessavel - Section: 22 ' || fail "the find did not go to section 22 ('$(title)')"
compare -metric AE "$ARTEFACTS/windows-main.png" "$ARTEFACTS/windows-find.png" null: 2>"$WORK/diff" || true
[ "$(cut -d' ' -f1 "$WORK/diff")" != 0 ] || fail "the find changed nothing on the screen"
echo "after the find: $(title)"

# --- export (Windows-1252, CR LF) through the save dialog --------------------------------------
# Back to the first page (the First button of "Moving between pages", by Ctrl+Home is not a
# key of the program: go to page 1).
key F5
gdlg=$(timeout 20 xdotool search --sync --name '^Go to page') || fail "no Go to page dialog"
xdotool windowactivate --sync "$gdlg" 2>/dev/null || true
key ctrl+a
xdotool type --delay 60 "1"
key Return
for _ in $(seq 1 50); do title | grep -q '^Tessavel - Section: 1 ' && break; sleep 0.2; done
title | grep -q '^Tessavel - Section: 1 ' || fail "Go to page 1 ended on '$(title)'"
xdotool windowactivate --sync "$WID" 2>/dev/null || true
key ctrl+t
dlg=$(timeout 20 xdotool search --sync --name '^Save current page as text') || fail "no save dialog"
xdotool windowactivate --sync "$dlg" 2>/dev/null || true
sleep 1
shot windows-save-dialog
out_win='C:\exported.txt'
out="$drive_c/exported.txt"
xdotool type --delay 60 "$out_win"
key Return
for _ in $(seq 1 50); do [ -s "$out" ] && break; sleep 0.2; done
[ -s "$out" ] || fail "no exported file"
head -c 40 "$out" | grep -q '^Tessavel - Section: 1 ' || fail "the export does not start with the caption"
grep -q $'\x92' "$out" || fail "no 0x92 (a curly apostrophe in Windows-1252) in the export"
[ "$(tr -cd '\n' <"$out" | wc -c)" = "$(grep -c $'\r$' "$out")" ] || fail "a line end that is not CR LF"
! grep -q $'\xe2\x80' "$out" || fail "UTF-8 bytes in the export"
echo "exported $(wc -c <"$out") bytes, Windows-1252 with CR LF"

# --- Exit writes vornik.ini with CR LF ---------------------------------------------------------
rm -f "$ini"
quit_app
[ -s "$ini" ] || fail "Exit wrote no $ini"
grep -q $'\r$' "$ini" || fail "vornik.ini is not written with CR LF"
echo "vornik.ini: $(wc -l <"$ini") lines"

# --- a second start brings the first to the front --------------------------------------------
start_app "$program_dir"
first=$WID
xdotool windowminimize --sync "$first" || true
sleep 1
(cd "$program_dir" && timeout 60 wine64 'C:\Program Files\Tessavel\tessavel.exe') >>"$WORK/app.log" 2>&1 ||
    fail "the second start did not end by itself"
for _ in $(seq 1 50); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$first" ] && break
    sleep 0.2
done
shot windows-second-start
[ "$(xdotool getactivewindow 2>/dev/null)" = "$first" ] || fail "the first copy did not come to the front"
[ "$(xdotool search --name '^Tessavel - ' | wc -l)" -eq 1 ] || fail "two main windows"
echo "second start: the first copy came to the front"
quit_app

# --- a book in a folder with a non-ASCII name -----------------------------------------------
other="$drive_c/Jos$(printf '\xc3\xa9') $(printf '\xc5\x81\xc3\xb3d\xc5\xba')"
mkdir -p "$other"
cp "$program_dir/vornik.mdb" "$other/vornik.mdb"
# Moved aside, so that only the book in that folder can be the one that opens.
mv "$program_dir/vornik.mdb" "$WORK/installed.mdb"
start_app "$other"
shot windows-non-ascii-folder
title | grep -q '^Tessavel - Section: 1 ' || fail "the book in '$other' did not open"
quit_app
mv "$WORK/installed.mdb" "$program_dir/vornik.mdb"
echo "opened the book in $(basename "$other")"

# --- the book's places: c:\vornik\vornik.mdb first, the installed one beside the program ------
# Started in a folder that holds no book, the one beside the program opens.
start_app "$user_dir"
title | grep -q '^Tessavel - Section: 1 ' || fail "started elsewhere, the installed book did not open ('$(title)')"
quit_app
# A book at c:\vornik\vornik.mdb, a real path here, comes first (this one begins at section 10).
mkdir -p "$drive_c/vornik"
cp "$program_dir/vornik.mdb" "$drive_c/vornik/vornik.mdb"
sqlite3 "$drive_c/vornik/vornik.mdb" "DELETE FROM tblMain WHERE CAST(roman AS INTEGER) < 10;"
start_app "$user_dir"
shot windows-c-vornik
title | grep -q '^Tessavel - Section: 10 ' || fail "the book at c:\\vornik did not open first ('$(title)')"
quit_app
rm -rf "$drive_c/vornik"
echo "places: the installed book from another folder, c:\\vornik\\vornik.mdb before it"

# --- uninstall -------------------------------------------------------------------------------
wine64 'C:\Program Files\Tessavel\uninstall.exe' /S >"$WORK/uninstall.log" 2>&1 || fail "the uninstaller failed"
for _ in $(seq 1 100); do [ ! -e "$program_dir" ] && break; sleep 0.2; done
wineserver -w
[ ! -e "$program_dir" ] || fail "left behind: $(ls -R "$program_dir" | head)"
[ ! -e "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Tessavel.lnk" ] || fail "the Start-menu entry stayed"
echo "uninstalled"
echo ok
