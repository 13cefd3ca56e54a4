# What the user sets is in the settings file as soon as it is set: a bookmark added through the
# menu and the sections per page survive the program being killed; the Bookmarks dialog's OK,
# with a row cleared by the mouse, is stored at once. The export refuses a planted link through
# the real save dialog. A settings file that cannot be written is reported once.
source "$(dirname "$0")/lib.sh"

# Waits until the settings file holds a line (grep -E).
wait_setting() {
    for _ in $(seq 1 50); do
        grep -Eq "$1" "$INI" 2>/dev/null && return 0
        sleep 0.1
    done
    cat "$INI" >&2 || true
    fail "the settings file does not hold '$1'"
}

# Waits for the program's message box (titled exactly "Tessavel") and prints its id.
wait_message() {
    wait_window '^Tessavel$'
}

start_app
wait_title '^Tessavel - Section: 1  p'

# Add Bookmark through the BookMark menu, by its access keys.
key alt+b
ADD=$(open_dialog "a" '^Add BookMark to Section') || fail "no Add Bookmark dialog"
type_text "On grace"
key Return
wait_setting '^BookMarkText0=On grace$'
# Seven sections per page from the View menu.
xdotool windowfocus --sync "$WID" || true
key alt+v
key s
key Down Down Down Down Down Down Return
wait_setting '^ParagraphsPerPage=7$'
sleep 0.3
seven=$(title)
echo "seven sections: $seven"

# Killed without any chance to save: the next run has both.
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=
start_app
wait_title '^Tessavel - Section: 1  p'
[ "$(title)" = "$seven" ] || fail "after the restart the page is '$(title)', not '$seven'"
key alt+b
sleep 0.3
shot files-bookmark-menu-after-kill
key Escape
key Escape

# The community name typed in the Feast wizard is stored as soon as the step is passed.
open_feast_wizard
type_text "Lindenfall" # the caret waits after the default text
key alt+n
wait_setting '^Communityname=The Local Spiritual Assembly of the Orvanes of Lindenfall$'
key Escape
xdotool search --name '^19-Day Feast Preparation Wizard$' >/dev/null 2>&1 && {
    xdotool windowfocus --sync "$(wait_window '^19-Day Feast Preparation Wizard$')" || true
    key alt+F4
}

# The Bookmarks dialog: Clear clicked with the mouse, then OK by its access key.
xdotool windowfocus --sync "$WID" || true
key alt+b
BM=$(open_dialog "e" '^Bookmarks$') || fail "no Bookmarks dialog"
sleep 0.3
shot files-bookmarks-dialog
# Row 0's Clear button: 6420, 570 twips in the frame at 120, 60 (15 twips a pixel).
xdotool mousemove --window "$BM" 466 50 click 1
sleep 0.3
key alt+o
wait_setting '^BookMarkText0=$'
wait_setting '^BookMarkID0=-1$'

# Export onto a link planted in a shared folder: refused, the linked file untouched.
mkdir -p "$WORK/shared"
echo "another user's file" >"$WORK/victim.txt"
ln -s "$WORK/victim.txt" "$WORK/shared/page.txt"
xdotool windowfocus --sync "$WID" || true
DLG=$(open_dialog "ctrl+t" '^Save current page as text') || fail "no save dialog"
sleep 0.3
key ctrl+a
type_text "$WORK/shared/page.txt"
key Return
MSG=$(wait_message) || fail "no message about the link"
sleep 0.3
shot files-export-link-refused
xdotool windowfocus --sync "$MSG" || true
key Return
[ "$(cat "$WORK/victim.txt")" = "another user's file" ] || fail "the linked file was changed"
[ -L "$WORK/shared/page.txt" ] || fail "the link was replaced"
quit_app

# A settings file that is a folder: the change is reported once, after the menu command.
rm -f "$INI"
mkdir "$INI"
start_app
wait_title '^Tessavel - Section: 1  p'
key shift+F2
MSG=$(wait_message) || fail "no message about the settings"
sleep 0.3
shot files-settings-not-saved
xdotool windowfocus --sync "$MSG" || true
key Return
xdotool windowfocus --sync "$WID" || true
key shift+F3
sleep 1
! xdotool search --name '^Tessavel$' >/dev/null 2>&1 || fail "the settings failure was reported twice"
wait_title '^Tessavel - Section: 1  p'
quit_app
rmdir "$INI"

# Another program holds the book locked at start. Let go within the wait: the program opens it
# without a word. Held on: it asks, and opens it when asked to try again after the lock is gone.
hold_book() { # seconds
    rm -f "$WORK/held"
    python3 - "$WORK/run/vornik.mdb" "$1" "$WORK/held" <<'PY' &
import sqlite3, sys, time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("BEGIN EXCLUSIVE")
open(sys.argv[3], "w").close()
time.sleep(float(sys.argv[2]))
c.execute("ROLLBACK")
PY
    LOCK_PID=$!
    for _ in $(seq 1 50); do
        [ -f "$WORK/held" ] && return 0
        sleep 0.1
    done
    fail "the book could not be locked for the test"
}
hold_book 3
start_app
wait "$LOCK_PID"
xdotool search --name '^Tessavel$' >/dev/null 2>&1 && fail "a message while the lock was let go in time"
quit_app

hold_book 16
(cd "$WORK/run" && exec "$APP") >"$WORK/app.log" 2>&1 &
APP_PID=$!
found=$(find_window '^Tessavel$' 30) || fail "no question about the locked book"
MSG=${found%%$'\n'*}
sleep 0.3
shot files-book-locked
wait "$LOCK_PID"
xdotool windowfocus --sync "$MSG" || true
key Return # Yes: try again
found=$(find_window '^Tessavel - ' 30) || fail "no main window after trying again"
WID=${found%%$'\n'*}
quit_app
echo "ok"
