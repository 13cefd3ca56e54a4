# Go to page with F5, then resize the window.
source "$(dirname "$0")/lib.sh"
start_app
wait_title '^Tessavel - Section: 1 '
goto_page 19
# The book fills its pages: page 310 is reached, as the scroll bar and the dialog offer it.
goto_page 310 '^Tessavel - Section: [0-9]+  pp?\.3(1[0-9]|20)'
shot navigate-page310
# The section list with the mouse and the keyboard: it opens on a click (it lies in the row of
# frames along the bottom, right of the query buttons), End goes to the last section.
height=$(xdotool getwindowgeometry "$WID" | sed -nE 's/.*Geometry: [0-9]+x([0-9]+).*/\1/p')
xdotool mousemove --sync --window "$WID" 560 $((height - 48)) click 1
sleep 0.5
shot navigate-section-list
key End Return
wait_title '^Tessavel - Section: 237 ' || fail "the last section is not shown: '$(title)'"
xdotool windowsize --sync "$WID" 700 500 || true
sleep 0.5
shot navigate-resized
quit_app
