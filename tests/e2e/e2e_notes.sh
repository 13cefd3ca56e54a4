# A note typed on a page is kept when paging away and back, survives Ctrl+X and a restart, is
# found again by the note search, and a note left for three seconds survives kill -9.
source "$(dirname "$0")/lib.sh"

start_app
wait_title '^Tessavel - Section: 1 '
goto_page 19
SECTION=$(section_in_title)
[ -n "$SECTION" ] || fail "no section in the title '$(title)'"
click_note_box
type_text "kept across pages"
shot notes-typed
goto_page 1
goto_page 19
[ "$(section_in_title)" = "$SECTION" ] || fail "back on section $(section_in_title), not $SECTION"
note_of "$SECTION" | grep -q "kept across pages" || fail "the note is not in the book after paging"
note_of 1 | grep -q "kept" && fail "the note went to section 1"

# Ctrl+X right after typing more: the edit is written before the program ends.
click_note_box
xdotool key --delay 40 End
type_text " and after"
quit_app
note_of "$SECTION" | grep -q "kept across pages and after" || fail "the last edit was lost at Ctrl+X: '$(note_of "$SECTION")'"

# Start again: the note search finds the note on its section.
start_app
wait_title '^Tessavel - Section: 1 '
DLG=$(open_dialog "ctrl+y" '^Search Notes') || fail "no Search Notes window"
type_text "across pages"
key Return
wait_title "^Tessavel - Section: $SECTION "
shot notes-found
xdotool key --delay 60 Escape
sleep 0.3
xdotool windowfocus --sync "$WID" || true

# A note left for three seconds is in the file even when the program is killed.
goto_page 1
click_note_box
type_text "written before the kill"
sleep 3
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=
note_of 1 | grep -q "written before the kill" || fail "the note typed 3 s before kill -9 is lost: '$(note_of 1)'"
note_of "$SECTION" | grep -q "kept across pages and after" || fail "the earlier note is gone"
