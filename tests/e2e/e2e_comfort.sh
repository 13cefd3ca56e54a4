# Reading comfort as a person meets it: Ctrl+plus three times and Ctrl+minus once leave the
# size 14 in the settings after Exit, and Ctrl with the wheel over the page makes it 15; Ctrl+F
# from the page, a word and Enter find it, with every occurrence marked; Ctrl+PageDown moves a
# whole page; F1 and the Help menu open the help; and the same at a doubled display scale.
source "$(dirname "$0")/lib.sh"
stored_size() {
    sed -nE 's/^FontSize=([0-9]+).*/\1/Ip' "$INI"
}

# A click into the page box, well inside its top left part.
click_page_box() {
    xdotool mousemove --sync --window "$WID" 200 150 click 1
    sleep 0.3
}

start_app
wait_title '^Tessavel - Section: 1 '
click_page_box
key ctrl+plus ctrl+plus ctrl+plus ctrl+minus
shot comfort-zoom-14
quit_app
[ "$(stored_size)" = 14 ] || fail "FontSize is '$(stored_size)' after three Ctrl+plus and one Ctrl+minus"

# The next start reads 14; Ctrl with one turn of the wheel up over the page makes it 15.
start_app
wait_title '^Tessavel - Section: 1 '
xdotool mousemove --sync --window "$WID" 300 200
xdotool keydown ctrl click 4 keyup ctrl
sleep 0.5
shot comfort-wheel-15
quit_app
[ "$(stored_size)" = 15 ] || fail "FontSize is '$(stored_size)' after Ctrl+wheel"

# Ctrl+F from the page box, a word, Enter: found, and marked wherever it stands on the page.
start_app
wait_title '^Tessavel - Section: 1 '
click_page_box
key ctrl+0
key ctrl+f
type_text zephyrine
key Return
wait_title '^Tessavel - Section: 88 '
shot comfort-find-zephyrine
click_page_box
key ctrl+f
type_text grace
key Return
wait_title '^Tessavel - Section: [0-9]+ '
shot comfort-marks-grace
FROM=$(section_in_title)
key ctrl+Next
wait_title "^Tessavel - Section: $((FROM + 4)) "
key ctrl+Prior
wait_title "^Tessavel - Section: $FROM "

# F1 opens the help; Esc closes it.
HELP=$(open_dialog "F1" '^Tessavel Help$') || fail "F1 opened no help window"
shot comfort-help
key Escape
wait_gone '^Tessavel Help$' || fail "Esc left the help window open"

# Through the menu bar by keyboard: the BookMark menu, one to the right is Help, its first
# entry is Contents.
xdotool windowfocus --sync "$WID" || true
key alt+b
key Right
shot comfort-help-menu
key Return
wait_window '^Tessavel Help$' >/dev/null || fail "Help, Contents opened no help window"
quit_app

# At a doubled scale: the main window and the help, for a look at their sharpness.
export QT_SCALE_FACTOR=2
start_app
wait_title '^Tessavel - Section: 1 '
shot comfort-scale2-main
key F1
HELP=$(wait_window '^Tessavel Help$') || fail "F1 opened no help window at scale 2"
shot comfort-scale2-help
quit_app
unset QT_SCALE_FACTOR
