# Type a word into the search box, press Enter, and the section that holds it is shown; then a
# word in three sections: Enter finds the first, the Next button (Alt+N) the others in order.
source "$(dirname "$0")/lib.sh"
start_app
wait_title '^Tessavel - Section: 1 '
# The search box has the focus when the program starts.
type_text zephyrine
key Return
wait_title '^Tessavel - Section: 88 '
shot search-zephyrine
quit_app

# After a find the page box has the focus, so a fresh word goes in after a fresh start.
start_app
wait_title '^Tessavel - Section: 1 '
type_text lanternlight
key Return
wait_title '^Tessavel - Section: 31 '
key alt+n
wait_title '^Tessavel - Section: 122 '
key alt+n
wait_title '^Tessavel - Section: 204 '
shot search-lanternlight
# Nothing further: the engine's notice, then the search's own under the application's title,
# and the section stays.
key alt+n
wait_window '^Tessavel$' >/dev/null || fail "no notice that nothing more was found"
key Return
wait_window '^The Orvane Lumiframe$' >/dev/null || fail "no message under the application's title"
shot search-no-more
key Return
wait_title '^Tessavel - Section: 204 '

# The same word as a query: the count message, then the headers index of the result (Ctrl+H),
# and a jump to its second entry.
xdotool windowfocus --sync "$WID" || true
DLG=$(open_dialog "alt+q" '^Query to view only certain paragraphs$') || fail "no query dialog"
type_text lanternlight
shot query-dialog
key Return
MSG=$(wait_window '^Tessavel$') || fail "no count message"
shot query-count
key Return
wait_title '^Tessavel - Section: 31  p\.[0-9]+$'
xdotool windowfocus --sync "$WID" || true
HDR=$(open_dialog "ctrl+h" "^Headers from your 'Query' \(3 displayed\)$") || fail "no headers index of the query"
shot query-headers
key Down Return
wait_title '^Tessavel - Section: 122  p\.[0-9]+$'
quit_app
