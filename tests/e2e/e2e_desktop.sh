# The program on a desktop (a window manager, the real menus, mouse and keyboard): every menu
# entry that opens a window, chosen by keyboard and by mouse, opens it and it stays; Alt+F
# opens File; a shared access key moves the focus, a single one presses; a message box's
# title fits; one click on each arrow of the page scroll bar moves one page, and inside a
# query gives exactly one message and none after OK; the main window's frame counts in its
# size, and a dialog's frame in its centring.
source "$(dirname "$0")/lib.sh"
start_app
wait_title '^Tessavel - Section: 1 '

SCREEN_W=1280
SCREEN_H=1024

# Client position and size from the X server, and the frame the window manager put around it.
geometry() {
    local info
    info=$(xwininfo -id "$1")
    CX=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    CY=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    CW=$(awk '/Width:/ {print $NF}' <<<"$info")
    CH=$(awk '/Height:/ {print $NF}' <<<"$info")
    read -r FL FR FT FB < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
}

near() { # value expected tolerance
    local d=$(($1 - $2))
    [ "${d#-}" -le "$3" ]
}

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }

# The open menu: a visible override-redirect window of the program.
menu_popup() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null || true); do
        [ "$w" = "$WID" ] && continue
        xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && { echo "$w"; return 0; }
    done
    return 0
}

# The main window, frame and title bar included, is 98 % of the screen's width and 95 % of
# its height, at the top left corner.
geometry "$WID"
near $((CW + FL + FR)) $((SCREEN_W * 98 / 100)) 2 || fail "main window is $((CW + FL + FR)) wide"
near $((CH + FT + FB)) $((SCREEN_H * 95 / 100)) 2 || fail "main window is $((CH + FT + FB)) high"
near $((CY - FT)) 0 1 || fail "main window's frame is not at the top"
MAIN_X=$CX MAIN_Y=$CY MAIN_H=$CH

# Waits for the window, checks that it is still there and active a second later, and closes
# it (Escape, else the window manager's close).
expect_window() { # title-pattern what [not-active-ok]
    local w
    w=$(wait_window "$1") || fail "$2: no window '$1'"
    sleep 1.2
    [ "$(visible "$1")" = "$w" ] || fail "$2: '$1' did not stay open"
    [ -n "${3:-}" ] || [ "$(xdotool getactivewindow)" = "$w" ] || fail "$2: '$1' is not the active window"
    shot "desktop-$(tr -c 'a-zA-Z0-9\n' '-' <<<"$2")"
    xdotool key Escape
    wait_hidden "$1" || true
    if [ -n "$(visible "$1")" ]; then
        xdotool windowactivate --sync "$w" key alt+F4 || true
        wait_hidden "$1" || true
    fi
    [ -z "$(visible "$1")" ] || fail "$2: '$1' could not be closed"
    xdotool windowactivate --sync "$WID" || true
    sleep 0.3
}

# Menu, entry index among the entries that can be chosen, the window it opens (and the one
# that follows when that is closed).
ENTRIES=(
    "f;0;^Print$"
    "f;1;^Save current page as text$"
    "e;0;^Tessavel$"
    "v;0;^Temporary Window$"
    "v;1;^All headers from current page onward"
    "v;4;^All Notes$"
    "t;0;^Options$"
    "t;1;^Search Notes$"
    "t;2;^Go to page\.\.\.$"
    "t;3;^Tessavel$" # Find All with nothing to look for says so
    "t;4;^19-Day Feast Preparation Wizard$"
    "b;0;^Add BookMark to Section"
    "b;1;^The Orvane Lumiframe$;^Bookmarks$" # none stored yet: it says so, then opens
    "h;0;^Tessavel Help$"
    "h;1;^Tessavel$"
    "h;2;^About\.\.\.$"
)

# By keyboard: Alt+letter opens the menu with its first entry ready, the arrows move, Enter.
for entry in "${ENTRIES[@]}"; do
    IFS=";" read -r menu index pattern then <<<"$entry"
    xdotool windowactivate --sync "$WID" || true
    keys=(alt+"$menu")
    for _ in $(seq 1 "$index"); do keys+=(Down); done
    key "${keys[@]}" Return
    expect_window "$pattern" "keyboard $menu $index"
    [ -z "$then" ] || expect_window "$then" "keyboard $menu $index, then" any
done

# Alt+F opens File (not the focus on "First"): its popup is there, and Escape closes it.
xdotool windowactivate --sync "$WID" || true
key alt+f
POPUP=$(menu_popup)
[ -n "$POPUP" ] || fail "Alt+F opened no menu"
geometry "$POPUP"
near "$CX" "$MAIN_X" 12 || fail "the menu Alt+F opened is not File"
key Escape Escape

# Where the menus stand: each opened once by keyboard to read its place and height; from the
# heights, the height of an entry and of a separator line.
declare -A MX MY MH
for menu in f e v t b h; do
    xdotool windowactivate --sync "$WID" || true
    key alt+"$menu"
    POPUP=$(menu_popup)
    [ -n "$POPUP" ] || fail "no menu for alt+$menu"
    geometry "$POPUP"
    MX[$menu]=$CX MY[$menu]=$CY MH[$menu]=$CH
    key Escape Escape
done
ROW=$(((MH[t] - MH[f]) / 2))    # Tools has two entries more than File, as many separators
MARGIN=$(((MH[e] - ROW) / 2))   # Edit: one entry
SEP=$(((MH[f] - 2 * MARGIN - 3 * ROW) / 2))
# Rows of each menu from the top: e = entry, s = separator.
declare -A LAYOUT=([f]="e s e s e" [e]="e" [v]="e e e e e s e e" [t]="e s e e e s e" [b]="e e" [h]="e s e s e")

# By mouse: a click on the menu's title, a click on the entry.
for entry in "${ENTRIES[@]}"; do
    IFS=";" read -r menu index pattern then <<<"$entry"
    xdotool windowactivate --sync "$WID" || true
    xdotool mousemove $((MX[$menu] + 12)) $((MY[$menu] - 10)) click 1
    sleep 0.4
    y=$((MY[$menu] + MARGIN)) n=0
    for row in ${LAYOUT[$menu]}; do
        if [ "$row" = e ]; then
            [ "$n" -eq "$index" ] && break
            n=$((n + 1))
            y=$((y + ROW))
        else
            y=$((y + SEP))
        fi
    done
    xdotool mousemove $((MX[$menu] + 30)) $((y + ROW / 2)) click 1
    expect_window "$pattern" "mouse $menu $index"
    [ -z "$then" ] || expect_window "$then" "mouse $menu $index, then" any
done

# The page scroll bar's arrows, in the frame "Moving between pages" along the bottom edge.
ARROW_Y=$((MAIN_Y + MAIN_H - 19))
LEFT_ARROW=$((MAIN_X + 246 + 6))
RIGHT_ARROW=$((MAIN_X + 246 + 186 - 6))
xdotool windowactivate --sync "$WID" || true
xdotool mousemove "$RIGHT_ARROW" "$ARROW_Y" click 1
# Page 2 begins no section: the page shown is the one of the first section after it, section 2.
wait_title '^Tessavel - Section: 2  '
sleep 0.8
title | grep -Eq '^Tessavel - Section: 2  ' || fail "one click moved on by more than one page: $(title)"
xdotool mousemove "$LEFT_ARROW" "$ARROW_Y" click 1
wait_title '^Tessavel - Section: 1  pp?\.1(-|$)'
shot desktop-scrollbar

# Inside a query: one click, one message; after OK nothing more, and the page stays.
key alt+q
DLG=$(wait_window '^Query to view only certain paragraphs$') || fail "no query dialog"
shot desktop-query-dialog
xdotool windowfocus --sync "$DLG" || true
type_text lanternlight
key Return
wait_window '^Tessavel$' >/dev/null || fail "no count message"
key Return
wait_title '^Tessavel - Section: 31  p\.[0-9]+$'
QUERY_TITLE=$(title)
xdotool windowactivate --sync "$WID" || true
xdotool mousemove "$RIGHT_ARROW" "$ARROW_Y" click 1
wait_window '^Tessavel$' >/dev/null || fail "no message for the scroll bar inside a query"
sleep 1
[ "$(xdotool search --onlyvisible --name '^Tessavel$' | wc -l)" -eq 1 ] || fail "more than one message"
shot desktop-query-refusal
key Return
sleep 1.5
[ -z "$(visible '^Tessavel$')" ] || fail "another message came after OK"
[ "$(title)" = "$QUERY_TITLE" ] || fail "the page changed inside the query: $(title)"

# A dialog is centred with its frame counted.
xdotool windowactivate --sync "$WID" || true
key F5
GOTO=$(wait_window '^Go to page\.\.\.$') || fail "no Go to page dialog"
sleep 0.5
geometry "$GOTO"
near $((CX - FL)) $(((SCREEN_W - CW - FL - FR) / 2)) 2 || fail "Go to page is not centred across"
near $((CY - FT)) $(((SCREEN_H - CH - FT - FB) / 2)) 2 || fail "Go to page is $((CY - FT)) from the top, not centred"
key Escape

# The real font dialog, from Options (Ctrl+O) and its "Font" button (Alt+F): opened on the
# family the display font resolves to; OK, then OK in Options, keeps the display font as it was.
xdotool windowactivate --sync "$WID" || true
OPT=$(open_dialog "ctrl+o" '^Options$') || fail "no Options dialog"
FONT=$(open_dialog "alt+f" '^Select Font$') || fail "no font dialog"
shot desktop-font-dialog
key Return
wait_hidden '^Select Font$' || true
[ -n "$(visible '^Options$')" ] || fail "the Options dialog closed with the font dialog"
# Alt+O, which three buttons share, moves the focus to the next of them and presses none:
# "Text Color", "Back Color", "Ok", round again to "Text Color"; Enter then presses that one
# (its colour dialog, cancelled), and Alt+C, which only "Cancel" carries, closes Options.
xdotool windowfocus --sync "$OPT" || true
for _ in 1 2 3 4; do
    key alt+o
    sleep 0.4
    [ -z "$(visible '^Select Color$')" ] || fail "a shared Alt+O opened a colour dialog"
    [ -n "$(visible '^Options$')" ] || fail "a shared Alt+O pressed Ok"
done
shot desktop-options-shared-key
COLOR=$(open_dialog "Return" '^Select Color$') || fail "Enter after Alt+O did not press Text Color"
key Escape
wait_hidden '^Select Color$' || true
xdotool windowfocus --sync "$OPT" || true
key alt+c
wait_hidden '^Options$' || true
[ -z "$(visible '^Options$')" ] || fail "Alt+C did not press Cancel"

# Enter in the temporary window presses "Copy": with nothing selected, its message.
xdotool windowactivate --sync "$WID" || true
TEMP=$(open_dialog "ctrl+n" '^Temporary Window$') || fail "no temporary window"
key ctrl+Home Return
BOX=$(wait_window '^The Orvane Lumiframe$') || fail "Enter in the temporary window did not press Copy"
# Its title fits in the title bar beside the window manager's buttons: openbox draws it in
# bold DejaVu Sans 8 point.
sleep 0.5
geometry "$BOX"
TITLE_W=$(convert -font DejaVu-Sans-Bold -density 96 -pointsize 8 label:'The Orvane Lumiframe' -format %w info:)
[ $((CW + FL + FR)) -ge $((TITLE_W + 120)) ] ||
    fail "the message box is $((CW + FL + FR)) px wide, its title needs $((TITLE_W + 120))"
shot desktop-message-title
key Return
xdotool windowfocus --sync "$TEMP" || true
key Escape
quit_app

# The font went through the dialog unchanged.
grep -qi '^FontName=Times New Roman$' "$INI" || fail "the font name changed: $(grep -i '^FontName=' "$INI")"
grep -qiE '^FontBold=(0|false)$' "$INI" || fail "the font became bold: $(grep -i '^FontBold=' "$INI")"
grep -qiE '^FontItalic=(0|false)$' "$INI" || fail "the font became italic: $(grep -i '^FontItalic=' "$INI")"
