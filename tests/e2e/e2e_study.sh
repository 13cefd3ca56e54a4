# The study tools on a desktop: a section chosen in the section list is where the next start
# offers to go on (BookMark, Where I Left Off); Alt+Left after a find returns to the page
# before; Find All lists every hit and Enter on the second row shows its section; All Notes
# lists a note typed before, and exports it through the real save dialog.
source "$(dirname "$0")/lib.sh"
start_app
wait_title '^Tessavel - Section: 1 '

# The section list, opened with a click, section 151 typed, Enter.
height=$(xdotool getwindowgeometry "$WID" | sed -nE 's/.*Geometry: [0-9]+x([0-9]+).*/\1/p')
xdotool mousemove --sync --window "$WID" 560 $((height - 48)) click 1
sleep 0.5
type_text 151
key Return
wait_title '^Tessavel - Section: 151 '
shot study-section-151
quit_app
grep -q '^LastSection=151' "$INI" || fail "the settings do not keep section 151: $(grep -i lastsection "$INI")"

# The next start opens on the first page; the BookMark menu's last entry goes on at 151.
start_app
wait_title '^Tessavel - Section: 1 '
xdotool windowfocus --sync "$WID" || true
key alt+b
sleep 0.3
shot study-bookmark-menu
key Up Return # the last entry of the menu
wait_title '^Tessavel - Section: 151 '

# A find moves on; Alt+Left comes back to the page before it, Alt+Right goes there again.
key ctrl+f
type_text lantern
key Return
wait_title '^Tessavel - Section: 204 '
key alt+Left
wait_title '^Tessavel - Section: 151 '
key alt+Right
wait_title '^Tessavel - Section: 204 '

# Find All: every hit, the list in front; Down to the second row, Enter shows its section.
key ctrl+shift+f
FA=$(wait_window '^Find All$') || fail "no Find All window"
xdotool windowfocus --sync "$FA" || true
sleep 0.3
shot study-find-all
key Down Return
wait_title '^Tessavel - Section: 122 '
xdotool windowactivate --sync "$FA" key Escape || true
sleep 0.3

# A note typed on section 122, then View, All Notes (the third entry with N): it is listed.
xdotool windowfocus --sync "$WID" || true
click_note_box
type_text "my study note by lanternlight"
sleep 2.5 # saved a moment after the typing stops
note_of 122 | grep -q 'my study note by lanternlight' || fail "the note is not in the book: '$(note_of 122)'"
xdotool windowfocus --sync "$WID" || true
key alt+v
key n n n Return
AN=$(wait_window '^All Notes$') || fail "no All Notes window"
xdotool windowfocus --sync "$AN" || true
sleep 0.3
shot study-all-notes
# Export Notes... (Alt+E) through the real save dialog.
key alt+e
DLG=$(wait_window '^Export Notes') || fail "no save dialog for the notes"
xdotool windowfocus --sync "$DLG" || true
sleep 0.3
OUT=$WORK/notes.txt
save_as "$OUT" || fail "no notes file at $OUT"
head -1 "$OUT" | grep -q '^Tessavel notes file, version 1$' || fail "not a notes file: $(head -1 "$OUT")"
grep -q '^Section: 122$' "$OUT" || fail "the notes file does not name section 122"
grep -q '^| *my study note by lanternlight$' "$OUT" || fail "the notes file lacks the note"
MSG=$(wait_window '^Tessavel$') || fail "no message after the export"
xdotool windowactivate --sync "$MSG" key Return || true
sleep 0.3
quit_app
echo "ok"
