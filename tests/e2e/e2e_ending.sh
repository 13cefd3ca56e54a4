# One copy per user: a second start brings the running window to the front and ends. kill -TERM
# and kill -HUP end the program as Exit does: a bookmark just added, the sections per page just
# chosen and a note typed a second before are all there at the next start.
source "$(dirname "$0")/lib.sh"
# The program's processes started from this test's working folder.
copies() {
    local n=0 p
    for p in $(pgrep -x tessavel || true); do
        [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$WORK/run" ] && n=$((n + 1))
    done
    echo "$n"
}

# Sends a signal to the program and waits for it to end; fails unless it ends with status 0.
end_with() {
    kill "-$1" "$APP_PID"
    local rc=0
    wait "$APP_PID" || rc=$?
    APP_PID=
    [ "$rc" = 0 ] || fail "kill -$1 ended the program with status $rc"
}

start_app
wait_title '^Tessavel - Section: 1 '

# A second start while the window is minimised: the running window comes back to the front.
xdotool windowminimize --sync "$WID" || true
sleep 0.5
hidden=$( (xdotool search --onlyvisible --name '^Tessavel - ' || true) | wc -l)
[ "$hidden" = 0 ] || fail "the window could not be minimised for the test"
rc=0
(cd "$WORK/run" && timeout 20 "$APP") >"$WORK/second.log" 2>&1 || rc=$?
[ "$rc" = 0 ] || fail "the second start ended with status $rc"
sleep 1
[ "$(copies)" = 1 ] || fail "$(copies) copies of the program run"
windows=$(xdotool search --onlyvisible --name '^Tessavel - ' | wc -l)
[ "$windows" = 1 ] || fail "$windows main windows are shown"
for _ in $(seq 1 30); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] && break
    sleep 0.1
done
[ "$(xdotool getactivewindow 2>/dev/null)" = "$WID" ] || fail "the running window did not come to the front"
shot ending-second-start

# A bookmark, through the BookMark menu's shortcut and the Add Bookmark dialog.
DLG=$(open_dialog "ctrl+a" '^Add BookMark') || fail "no Add Bookmark dialog"
type_text "kept through kill"
key Return
sleep 0.3
xdotool windowfocus --sync "$WID" || true
# One section a page, through the View menu by keyboard (the submenu opens on its first entry).
key alt+v
key s
key Return
wait_title '^Tessavel - Section: 1  pp\.1-3$'
# A note, typed one second before the signal.
click_note_box
type_text "typed just before kill -TERM"
sleep 1
shot ending-before-term
end_with TERM
note_of 1 | grep -q "typed just before kill -TERM" || fail "the note is lost: '$(note_of 1)'"
grep -q '^BookMarkText0=kept through kill' "$INI" || fail "the bookmark is not in the settings"
grep -Eq '^ParagraphsPerPage= ?1$' "$INI" || fail "the sections per page are not in the settings"

# The next start has all three.
start_app
wait_title '^Tessavel - Section: 1  pp\.1-3$'
key alt+b
sleep 0.3
shot ending-bookmark-menu
key Escape
key Escape
xdotool windowfocus --sync "$WID" || true

# kill -HUP (the terminal closed) a second after a note on another page.
goto_page 19
SECTION=$(title | sed -nE 's/^Tessavel - Section: ([0-9]+) .*/\1/p')
click_note_box
type_text "typed just before kill -HUP"
sleep 1
end_with HUP
note_of "$SECTION" | grep -q "typed just before kill -HUP" || fail "the note is lost at SIGHUP: '$(note_of "$SECTION")'"
note_of 1 | grep -q "typed just before kill -TERM" || fail "the earlier note is gone"
