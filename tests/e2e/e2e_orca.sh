# What a blind reader hears, from the Orca screen reader itself: its debug log holds every
# utterance ("SPEECH OUTPUT"). By keyboard only: the new place after Ctrl+PageDown from the search
# box, the value of "To Section..." after a choice, steps 2 and 4 of the Feast wizard and an
# entry of its writings chosen and let go, a find that says the section and page of its hit, a
# selection read to its last character, the entry the headers index has chosen and a query's
# count read whole from its message box.
source "$(dirname "$0")/lib.sh"
command -v orca >/dev/null || { echo "SKIP: orca is not installed"; exit 77; }
command -v dbus-launch >/dev/null || { echo "dbus-launch is not installed" >&2; exit 1; }
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "at-spi2-core is not installed" >&2; exit 1; }
command -v speech-dispatcher >/dev/null || { echo "speech-dispatcher is not installed" >&2; exit 1; }
[ -n "$(ls /usr/lib/speech-dispatcher-modules/sd_dummy /usr/lib/*/speech-dispatcher-modules/sd_dummy \
    2>/dev/null)" ] || { echo "speech-dispatcher's dummy module is not installed" >&2; exit 1; }

# Speech goes nowhere: there is no sound device, and a real voice would keep Orca waiting for an
# answer that never comes until it ends itself.
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'EOF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
EOF

# A session bus, an accessibility bus and a screen reader of this test's own, ended with it.
ORCA_PID=
ORCA_LOG=$WORK/orca.log
end_all() {
    local status=$?
    # What was said, kept with the screenshots; all of Orca's log when something failed.
    [ -f "$ORCA_LOG" ] && utterances <"$ORCA_LOG" >"$ARTEFACTS/orca-speech.txt" || true
    if [ "$status" -ne 0 ] && [ -f "$ORCA_LOG" ]; then
        cp "$ORCA_LOG" "$ARTEFACTS/orca-debug.log" || true
        echo "Orca's debug log: $ARTEFACTS/orca-debug.log" >&2
    fi
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$ORCA_PID" ] && kill "$ORCA_PID" 2>/dev/null || true
    local speechd
    speechd=$(cat "$XDG_RUNTIME_DIR"/speech-dispatcher/pid/*.pid 2>/dev/null || true)
    [ -n "$speechd" ] && kill $speechd 2>/dev/null || true
    end_buses
    cleanup
}
trap end_all EXIT
start_buses

# The utterances of an Orca log, one a line. One that holds line breaks runs on over several
# lines of the log, indented, until its closing quote: its lines are joined with spaces.
utterances() {
    awk '
        function put(t) { sub(/\x27 ?\{[^}]*\}$/, "", t); print t; open = 0 }
        /^[0-9:.]+ - SPEECH OUTPUT: \x27/ {
            text = $0; sub(/^[0-9:.]+ - SPEECH OUTPUT: \x27/, "", text)
            if (text ~ /\x27 ?\{[^}]*\}$/) put(text); else open = 1
            next
        }
        open {
            line = $0; sub(/^ +/, "", line)
            if (line != "") text = text " " line
            if (line ~ /\x27 ?\{[^}]*\}$/) put(text)
        }'
}
# What Orca has said after line MARK of its log, one utterance a line.
spoken_since() {
    tail -n +"$(($1 + 1))" "$ORCA_LOG" | utterances
}
mark() {
    wc -l <"$ORCA_LOG"
}
# Waits until Orca has said something matching REGEX (grep -E) after MARK; a busy machine may
# take its time.
wait_spoken() {
    local since=$1 pattern=$2 what=$3
    for _ in $(seq 1 150); do
        spoken_since "$since" | grep -Eq "$pattern" && return 0
        sleep 0.1
    done
    fail "Orca did not say $what; it said: $(spoken_since "$since" | tr '\n' '|')"
}
# Presses KEY and waits until Orca has said something matching REGEX after it.
hear_after() {
    local since
    since=$(mark)
    key "$1"
    wait_spoken "$since" "$2" "$3"
}

start_wm
start_orca() {
    : >"$ORCA_LOG"
    /usr/bin/python3 "$(dirname "$0")/orca_private.py" --debug-file="$ORCA_LOG" \
        >"$WORK/orca.out" 2>&1 &
    ORCA_PID=$!
    for _ in $(seq 1 300); do
        grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$ORCA_LOG" 2>/dev/null && return 0
        kill -0 "$ORCA_PID" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}
# Orca's first start in a fresh home sets itself up; once more if it did not come up.
start_orca || { kill "$ORCA_PID" 2>/dev/null || true; start_orca; } ||
    { cat "$WORK/orca.out" >&2; fail "Orca did not start"; }

# A note for Find Your Note to find, as another program would leave it in the book.
sqlite3 "$DB" "UPDATE tblMain SET note = 'a thought on patience' WHERE roman = '30';"
M=$(mark)
start_app
wait_title '^Tessavel - Section: 1 '
wait_spoken "$M" "Tessavel - Section: 1 .* frame" "the main window"
wait_spoken "$M" "^Text to look for text" "the search box taking the focus"

# Ctrl+PageDown from the search box: the new place in words, once.
key ctrl+f
BEFORE=$(title)
M=$(mark)
key ctrl+Next
for _ in $(seq 1 100); do [ "$(title)" != "$BEFORE" ] && break; sleep 0.1; done
[ "$(title)" != "$BEFORE" ] || fail "Ctrl+PageDown did not move the page"
PLACE=$(title | sed -nE 's/^Tessavel - Section: ([0-9]+)  pp\.([0-9]+)-([0-9]+)$/Section \1, pages \2 to \3/p')
[ -n "$PLACE" ] || PLACE=$(title | sed -nE 's/^Tessavel - Section: ([0-9]+)  p\.([0-9]+)$/Section \1, page \2/p')
wait_spoken "$M" "^$PLACE\.?$" "'$PLACE' after Ctrl+PageDown"
sleep 1
[ "$(spoken_since "$M" | grep -cE "^$PLACE\.?$")" = 1 ] ||
    fail "the new place was said more than once: $(spoken_since "$M" | tr '\n' '|')"

# "To Section...": Tab from the search box until Orca names it, then the list opened with
# Alt+Down, the next entry and Enter; its name, then its value.
# One Tab at a time, each once Orca has named what it reached (two seconds at most, for stops it
# leaves silent): of quicker Tabs it names only the last.
M=$(mark)
for _ in $(seq 1 20); do
    spoken_since "$M" | grep -q '^To Section\.\.\. combo box' && break
    T=$(mark)
    key Tab
    for _ in $(seq 1 20); do
        spoken_since "$T" | grep -qvE '^tab ?$' && break
        sleep 0.1
    done
done
wait_spoken "$M" '^To Section\.\.\. combo box' "the section list's name"
wait_spoken "$M" '^[0-9]+\.?$' "the section list's value as it took the focus"
CHOSEN=$(($(spoken_since "$M" | grep -E '^[0-9]+\.?$' | head -1 | tr -d .) + 1))
M=$(mark)
key alt+Down
wait_spoken "$M" 'List with [0-9]+ items' "the opened list"
key Down
key Return
wait_title "^Tessavel - Section: $CHOSEN "
wait_spoken "$M" "^To Section\.\.\. combo box" "the section list as the focus came back"
wait_spoken "$M" "^$CHOSEN\.?$" "the chosen section $CHOSEN as the list's value"
wait_spoken "$M" "^Section $CHOSEN, pages? " "the place of section $CHOSEN"
shot orca-section-list

# Down in the closed list: the new value is said.
M=$(mark)
key Down
wait_title "^Tessavel - Section: $((CHOSEN + 1)) "
wait_spoken "$M" "^$((CHOSEN + 1))\.?$" "the value after Down in the closed list"

# The Feast wizard: each step says its title, its number and its explanation. While a reader
# listens, a key goes to what had the focus when it was pressed: Up waits for the open menu.
M=$(mark)
xdotool windowfocus --sync "$WID" || true
key alt+t
wait_spoken "$M" '^Options\.\.\.\.?$' "the Tools menu opening on its first entry"
hear_after Up '^Feast Preparation Wizard\.\.\.\.?$' "the wizard's entry in the Tools menu"
open_dialog Return '^19-Day Feast Preparation Wizard$' >/dev/null || fail "no wizard"
hear_after alt+n "^Feast Name, Step 2 of 5\. Please choose the name of the Feast\.?$" "step 2"
hear_after alt+n "^How Many Writings to Use, Step 3 of 5\. " "step 3"
hear_after alt+n "^Topic for this Feast, Step 4 of 5\. Enter ONE word describing a theme" "step 4"
shot orca-feast-step4
# The writings of a topic: Space says whether the entry is chosen now; Esc goes back to step 4.
type_text grace
M=$(mark)
key alt+n
wait_window '^Select those Writtings' >/dev/null || fail "no selection of writings"
wait_spoken "$M" "List with [0-9]+ items" "the list of writings"
hear_after space "^selected\.?$" "an entry chosen with Space"
hear_after space "^not selected\.?$" "the entry let go with Space"
shot orca-feast-selection
M=$(mark)
key Escape
wait_gone '^Select those Writtings' || fail "Esc left the selection of writings open"
wait_spoken "$M" "^Topic for this Feast" "step 4 as the selection closed"
M=$(mark)
key Escape
wait_gone '^19-Day Feast' || fail "Esc left the wizard open"
xdotool windowfocus --sync "$WID" || true
wait_spoken "$M" "^Tessavel - Section: .* frame" "the main window as the wizard closed"

# A find says what it found, in which section and on which page.
hear_after ctrl+f "^Text to look for text" "the search box taking the focus"
type_text watchman # the box is empty (Ctrl+A would add a bookmark)
M=$(mark)
key Return
wait_spoken "$M" "^watchman, Section [0-9]+, page [0-9]+\.?$" "the hit with its section and page"
HIT=$(spoken_since "$M" | sed -nE 's/^watchman, Section ([0-9]+), page ([0-9]+)\.?$/\1|\2/p' | tail -1)
sqlite3 "$DB" "SELECT roman || '|' || page FROM tblMain WHERE body LIKE '%watchman%';" |
    grep -qxF "$HIT" || fail "the hit was said to be in section|page $HIT, which has no watchman"
shot orca-find

# Back in the search box, its selected text is read whole.
hear_after ctrl+f "^watchman selected\.?$" "the whole selected search text"

# Find Your Note says what it found and in which section's note, on which page.
hear_after ctrl+y "^Find what:? text" "the note search's field taking the focus"
type_text patience
M=$(mark)
key Return
wait_title '^Tessavel - Section: 30 '
PAGE30=$(sqlite3 "$DB" "SELECT page FROM tblMain WHERE roman = '30';")
wait_spoken "$M" "^patience, in the note on Section 30, page $PAGE30\.?$" "the note found, with its place"
shot orca-note-search
xdotool windowactivate --sync "$(xdotool search --name '^Search Notes$' | head -1)" || true
key Escape
wait_gone '^Search Notes$' || fail "Esc left the note search open"

# The headers index says the entry it has chosen, and where that stands in the list.
xdotool windowfocus --sync "$WID" || true
M=$(mark)
key ctrl+h
wait_window '^All headers from' >/dev/null || fail "no headers index"
wait_spoken "$M" ", 1 of [0-9]+\.?$" "the headers index's chosen entry"
shot orca-headers
key Escape
wait_gone '^All headers from' || fail "Esc left the headers index open"

# A query's count is read in full from its message box.
xdotool windowfocus --sync "$WID" || true
M=$(mark)
key alt+q
wait_window '^Query to view' >/dev/null || fail "no query dialog"
wait_spoken "$M" "^Query term 1 text" "the query's first field taking the focus"
type_text grace
hear_after Return "There were [0-9]+ paragraph/sections found\." "the query's count"
shot orca-query
key Return

quit_app
echo "e2e_orca: passed"
