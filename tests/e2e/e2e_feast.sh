# The Feast wizard by keyboard on the shipped book: five steps, two writings ticked in the
# selection window, the Feast document saved through the file dialog.
source "$(dirname "$0")/lib.sh"
start_app
wait_title '^Tessavel - Section: 1 '
open_feast_wizard
type_text "Lindenfall" # the caret waits after the default text
key alt+n
key alt+n
key alt+n
type_text "unity"
shot feast-topic
key alt+n
SELECT=$(wait_window '^(Select those Writtings for your Feast|Only 500 headers can be shown)$') ||
    fail "no selection window"
xdotool windowfocus --sync "$SELECT" || true
key space Down Down space
shot feast-selection
key alt+o
sleep 0.5
xdotool windowfocus --sync "$FEAST" || true
SAVE=$(open_dialog "alt+s" '^Save Feast Writings$') || fail "no save dialog"
OUT=$WORK/feast.txt
type_text "$OUT"
key Return
DONE=$(wait_window '^Tessavel$') || fail "no message after saving"
shot feast-saved
xdotool windowfocus --sync "$DONE" || true
key Return
[ -f "$OUT" ] || fail "no Feast document at $OUT"
FIRST=$(head -n 1 "$OUT")
echo "first line: $FIRST"
[[ "$FIRST" =~ ^The\ Local\ Spiritual\ Assembly\ of\ the\ Orvanes\ of\ Lindenfall\ \ -\ \ The\ Feast\ of\ [A-Za-z]+\ \([A-Z][a-z]+\ [0-9]+\)$'\r'$ ]] ||
    fail "first line is '$FIRST'"
MARKERS=$(grep -c '^---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------'$'\r''$' "$OUT")
[ "$MARKERS" = 2 ] || fail "$MARKERS marker lines, not 2"
[ "$(wc -l <"$OUT")" = 16 ] || echo "note: $(wc -l <"$OUT") lines (line breaks inside the sections)"
if xdotool search --name '^19-Day Feast Preparation Wizard$' >/dev/null 2>&1; then
    fail "the wizard is still open after saving"
fi
quit_app
echo "ok"
