# Through the desktop's accessibility bus, as a screen reader meets the program: the page box and
# the note box found by their names, Tab and Shift+Tab moving between them without typing into
# them, the new place said in words once when the page moves, the query fields and the
# connectors by their own names, and Esc leaving the Bookmarks dialog and the Feast wizard.
source "$(dirname "$0")/lib.sh"
ATSPI="/usr/bin/python3 $(dirname "$0")/atspi.py"
command -v dbus-launch >/dev/null || { echo "dbus-launch is not installed" >&2; exit 1; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "at-spi2-core is not installed" >&2; exit 1; }

# A session bus and an accessibility bus of this test's own, ended with it.
trap 'end_buses; cleanup' EXIT
start_buses

start_app
wait_title '^Tessavel - Section: 1 '
MAIN='Tessavel - '

# The two boxes by their names; the page box describes where the reader is.
$ATSPI controls "$MAIN" Page=text Note=text "Text to look for=text" "To Section...=combo box" \
    || fail "the main window's controls are not all named"
[ "$($ATSPI value "$MAIN" 'To Section...')" = 1 ] || fail "the section list's value is not its entry"
# "Tessavel - Section: 12  pp.5-6" in words.
place_in_words() {
    title | sed -nE -e 's/^Tessavel - Section: ([0-9]+)  pp\.([0-9]+)-([0-9]+)$/Section \1, pages \2 to \3/p' \
        -e 's/^Tessavel - Section: ([0-9]+)  p\.([0-9]+)$/Section \1, page \2/p'
}
[ "$($ATSPI description "$MAIN" Page)" = "$(place_in_words)" ] ||
    fail "the page box does not say where the page is: '$($ATSPI description "$MAIN" Page)'"

# Tab from the page box reaches the note box and Shift+Tab comes back; neither box changes.
PAGE_TEXT=$($ATSPI text "$MAIN" Page)
xdotool mousemove --sync --window "$WID" 300 120 click 1
sleep 0.3
[ "$($ATSPI focused "$MAIN")" = Page ] || fail "a click does not give the page box the focus"
key Tab
[ "$($ATSPI focused "$MAIN")" = Note ] || fail "Tab went from the page box to '$($ATSPI focused "$MAIN")'"
key shift+Tab
[ "$($ATSPI focused "$MAIN")" = Page ] || fail "Shift+Tab went from the note box to '$($ATSPI focused "$MAIN")'"
key Tab Tab Tab
[ "$($ATSPI text "$MAIN" Page)" = "$PAGE_TEXT" ] || fail "Tab typed into the page box"
[ -z "$($ATSPI text "$MAIN" Note | tr -d ' ')" ] || fail "Tab typed into the note box"
shot access-after-tabs

# A page change made in a dialog is said once, in words, with the text the events carry.
xdotool windowfocus --sync "$WID" || true
HEARD=$($ATSPI announced "$MAIN" bash -c '
    xdotool key --delay 60 F5; sleep 1; xdotool key --delay 60 ctrl+a 1 9 Return')
wait_title '^Tessavel - Section: [0-9]+  pp?\.19'
[ "$(echo "$HEARD" | grep -cxF "$(place_in_words)")" = 1 ] ||
    fail "the page change was not said once as '$(place_in_words)': heard '$HEARD'"

# The query fields and connectors by their own names; Esc leaves as Cancel does.
xdotool windowfocus --sync "$WID" || true
key alt+q
QUERY=$(wait_window '^Query to view') || fail "no query dialog"
$ATSPI controls 'Query to view' "Query term 1=text" "Query term 7=text" \
    "Connector after term 1=combo box" "Connector after term 6=combo box" \
    || fail "the query dialog's fields are not named"
[ "$($ATSPI value 'Query to view' 'Connector after term 1')" = AND ] || fail "the connector's value is not AND"
shot access-query
xdotool windowfocus --sync "$QUERY" || true
key Escape
wait_gone '^Query to view' || fail "Esc left the query dialog open"

# The other dialogs' fields by their names, each left with Esc: Options (its list linked to its
# label, the number its value), Go to page, Find Your Note and the headers index.
check_dialog() {
    local keys=$1 title=$2
    shift 2
    xdotool windowfocus --sync "$WID" || true
    key $keys
    local dlg
    dlg=$(wait_window "^$title") || fail "no window '$title'"
    $ATSPI controls "$title" "$@" || fail "the fields of '$title' are not named"
    shot "access-$(echo "$title" | tr -cd 'A-Za-z')"
    xdotool windowfocus --sync "$dlg" || true
    key Escape
    wait_gone "^$title" || fail "Esc left '$title' open"
    return 0
}
check_dialog ctrl+o Options "# of sections to display per page=combo box" "Sample=text"
check_dialog F5 'Go to page' "Go to page=combo box"
check_dialog ctrl+y 'Search Notes' "Find what=text"
check_dialog ctrl+h 'All headers from' "Double-Click the Paragraph to View=list"

# The Bookmarks dialog: with no bookmarks it says so first; then Esc closes it.
xdotool windowfocus --sync "$WID" || true
MSG=$(open_dialog "alt+b e" '^The Orvane Lumiframe$') || fail "no message about the empty bookmarks"
BOOKMARKS=$(open_dialog "Return" '^Bookmarks$') || fail "no Bookmarks dialog"
shot access-bookmarks
key Escape
wait_gone '^Bookmarks$' || fail "Esc left the Bookmarks dialog open"

# The Feast wizard is a dialog, and Esc leaves it on its first and its second step.
for step in 1 2; do
    xdotool windowfocus --sync "$WID" || true
    key alt+t Up Return
    FEAST=$(wait_window '^19-Day Feast') || fail "no Feast wizard"
    [ "$($ATSPI role '19-Day Feast')" = dialog ] || fail "the wizard is a '$($ATSPI role '19-Day Feast')'"
    xdotool windowfocus --sync "$FEAST" || true
    [ "$step" = 2 ] && key alt+n
    shot "access-feast-step$step"
    key Escape
    wait_gone '^19-Day Feast' || fail "Esc left the wizard open on step $step"
done

quit_app
echo "e2e_access: passed"
