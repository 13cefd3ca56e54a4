# Printing through a real print system: a private CUPS with the cups-pdf virtual printer and
# the real printer dialog. A page of ten long sections in two copies: every sheet portrait, the
# text as text in a real font, the last words of the tenth section and the footer on each copy,
# every continued sheet numbered. Sheets 2 to 3 of it, in the two copies the dialog kept; then
# two copies uncollated, each sheet twice in place. The Feast wizard prints three writings, each
# starting a sheet of its own, in the kept uncollated copies. Print to File in two collated
# copies, which the program makes itself. A queue that refuses the job, and a
# print server stopped (SIGSTOP) before and during a print: the window keeps answering and the
# user is told once why the page was not printed.
if ! command -v cupsd >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1 ||
    [ ! -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ]; then
    echo "SKIP: cupsd, lpadmin or the cups-pdf printer driver is not installed (scripts/install-deps.sh --test)"
    exit 77
fi
for tool in pdfinfo pdfimages pdftotext pdffonts sqlite3 dbus-launch; do
    if ! command -v $tool >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh --test)"
        exit 77
    fi
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "SKIP: at-spi2-core is not installed"; exit 77; }
source "$(dirname "$0")/lib.sh"
ATSPI="/usr/bin/python3 $(dirname "$0")/atspi.py"

# A session bus and an accessibility bus of this test's own, to read the messages shown.
start_buses

CUPSD_PID=
CUPSDIR=$WORK/cups
stop_cups() {
    if [ -n "$CUPSD_PID" ]; then
        kill -CONT "$CUPSD_PID" 2>/dev/null || true
        kill "$CUPSD_PID" 2>/dev/null || true
        wait "$CUPSD_PID" 2>/dev/null || true
    fi
}
trap 'stop_cups; end_buses; cleanup' EXIT

# The print system lives in a folder of its own and listens on a socket there; filters run as
# user lp, so the folder must be readable by others.
mkdir -p "$CUPSDIR"/{spool,tmp,cache,state,log}
chmod 755 "$WORK" "$CUPSDIR"
chmod 1777 "$CUPSDIR/tmp"
chgrp lp "$CUPSDIR/spool" "$CUPSDIR/cache" "$CUPSDIR/state" 2>/dev/null || true
chmod 775 "$CUPSDIR/spool" "$CUPSDIR/cache" "$CUPSDIR/state"
cat >"$CUPSDIR/cups-files.conf" <<CONF
ServerRoot $CUPSDIR
RequestRoot $CUPSDIR/spool
TempDir $CUPSDIR/tmp
CacheDir $CUPSDIR/cache
StateDir $CUPSDIR/state
Printcap $CUPSDIR/printcap
AccessLog $CUPSDIR/log/access_log
ErrorLog $CUPSDIR/log/error_log
PageLog $CUPSDIR/log/page_log
User lp
Group lp
FileDevice No
CONF
cat >"$CUPSDIR/cupsd.conf" <<CONF
Listen $CUPSDIR/cups.sock
Browsing Off
WebInterface No
ErrorPolicy abort-job
LogLevel warn
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
# cups-pdf puts every test's files into one shared folder, named by job number: job numbers
# of their own (not 1, 2, ... as every fresh print system counts) keep parallel runs apart.
FIRST_JOB=$(((RANDOM * 32768 + RANDOM) % 800000000 + 100000000))
printf 'NextJobId %s\n' "$FIRST_JOB" >"$CUPSDIR/cache/job.cache"
chgrp lp "$CUPSDIR/cache/job.cache" 2>/dev/null || true
export CUPS_SERVER=$CUPSDIR/cups.sock
cupsd -f -c "$CUPSDIR/cupsd.conf" -s "$CUPSDIR/cups-files.conf" &
CUPSD_PID=$!
for _ in $(seq 1 50); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.1
done
lpstat -r | grep -q "is running" || fail "the private cupsd did not start: $(cat "$CUPSDIR/log/error_log" 2>/dev/null)"
lpadmin -p PDF -v cups-pdf:/ -E -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
    -o pdftops-renderer-default=pdftocairo 2>/dev/null || fail "lpadmin could not add the PDF queue"
lpadmin -d PDF || fail "lpadmin could not make PDF the default printer"

# cups-pdf writes where its system-wide configuration says: the job owner's ~/PDF, or its
# ANONYMOUS folder. A marker tells this test's files from older ones.
MARK=$WORK/print-started
touch "$MARK"
sleep 1

# Waits for the next completed job of the queue and copies its PDF to the artefacts as $1.
LAST_JOB=0
take_pdf() {
    local job= pdf=
    for _ in $(seq 1 300); do
        job=$(lpstat -W completed -o 2>/dev/null | awk '/^PDF-/ { sub("PDF-", "", $1); print $1 }' | sort -n | tail -1)
        if [ -n "$job" ] && [ "$job" -gt "$LAST_JOB" ] && [ -z "$(lpstat -o 2>/dev/null)" ]; then
            break
        fi
        job=
        sleep 0.1
    done
    [ -n "$job" ] || fail "no completed print job (queue: $(lpstat -o 2>&1); log: $(tail -5 "$CUPSDIR/log/error_log" 2>/dev/null))"
    LAST_JOB=$job
    for _ in $(seq 1 100); do
        pdf=$(find /root/PDF /var/spool/cups-pdf -name "*job_${job}*.pdf" -newer "$MARK" 2>/dev/null | head -1)
        if [ -n "$pdf" ] && tail -c 1024 "$pdf" | grep -q '%%EOF'; then
            break
        fi
        pdf=
        sleep 0.1
    done
    [ -n "$pdf" ] || fail "no PDF of job $job from cups-pdf"
    echo "job $job: $pdf"
    cp "$pdf" "$ARTEFACTS/$1"
    rm -f "$pdf"
}

pages_of() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
# The text of one page, or of all for page 0, with every run of white space made one blank.
text_of() {
    if [ "$2" = 0 ]; then pdftotext "$1" -; else pdftotext -f "$2" -l "$2" "$1" -; fi |
        tr -s '[:space:]' ' '
}
# Fails unless every page is portrait, the text is in fonts and not a picture of it.
check_sheets() {
    local pdf=$1 n
    n=$(pages_of "$pdf")
    pdfinfo -f 1 -l "$n" "$pdf" | awk '/^Page +[0-9]+ size:/ { if ($4 + 0 >= $6 + 0) bad = bad " " $2 } END { exit bad != "" }' ||
        fail "$pdf: landscape sheets: $(pdfinfo -f 1 -l "$n" "$pdf" | grep size: | head -3)"
    # A landscape drawing may also come out turned on portrait paper: its lines then run up the
    # sheet, and its words are taller than wide.
    pdftotext -bbox "$pdf" - | awk -F'"' '/<word / {
            word = $9; gsub(/^>|<\/word>$/, "", word)
            if (length(word) < 3) next
            if ($6 - $2 > $8 - $4) across++; else up++ }
        END { exit !(across > 10 * up) }' || fail "$pdf: the text does not run across the sheets"
    local images
    images=$(pdfimages -list "$pdf" | awk 'NR > 2' | wc -l)
    [ "$images" = 0 ] || fail "$pdf: $images images; the text should be printed as text"
    pdffonts "$pdf" | awk 'NR > 2 { found = 1 } END { exit !found }' || fail "$pdf: no font in it"
    [[ "$(pdftotext "$pdf" -)" == *[A-Za-z]* ]] || fail "$pdf: no text to find in it"
}

# The page: ten sections (Shift+F11), the first ten of the book; their text fills several sheets.
LAST_WORDS=$(sqlite3 "$BOOK" "SELECT body FROM tblMain ORDER BY ID LIMIT 1 OFFSET 9" |
    tr -s '[:space:]' ' ' | sed 's/ *$//' | awk '{ n = NF < 6 ? NF : 6; s = $(NF - n + 1); for (i = NF - n + 2; i <= NF; ++i) s = s " " $i; print s }')
[ -n "$LAST_WORDS" ] || fail "could not read the tenth section from the book"
FIRST_WORDS=$(sqlite3 "$BOOK" "SELECT body FROM tblMain ORDER BY ID LIMIT 1" | tr -s '[:space:]' ' ' | cut -d' ' -f1-4)
FOOTER="Tessavel p.$(sqlite3 "$BOOK" "SELECT page FROM tblMain ORDER BY ID LIMIT 1")"

start_app
wait_title '^Tessavel - Section: 1  p'
key shift+F11
wait_title '^Tessavel - Section: 1  pp\.1-'
# Escape in the printer dialog: no job, no message, the main window active again.
DLG=$(open_dialog "ctrl+p" '^Print$') || fail "no printer dialog"
key Escape
sleep 1
[ -z "$(lpstat -W all -o 2>/dev/null)" ] || fail "a job after cancelling: $(lpstat -W all -o)"
if xdotool search --name '^(Print|Tessavel)$' >/dev/null 2>&1; then
    fail "a window is left after cancelling the printer dialog"
fi
shot print-cancelled
xdotool windowfocus --sync "$WID" || true
DLG=$(open_dialog "ctrl+p" '^Print$') || fail "no printer dialog"
sleep 0.3
# Options >> (Alt+O) opens the Copies page; from that button the copies field is the sixth
# stop of the tab order. Its text is selected on entry; Ctrl+A makes sure.
key alt+o
sleep 0.3
key Tab Tab Tab Tab Tab Tab
key ctrl+a
type_text 2
shot print-dialog-two-copies
# Properties (Alt+R): the sheet turned to landscape (the third stop is the Portrait button;
# Down moves to Landscape), which the program overrides.
PROPS=$(open_dialog "alt+r" '^Printer Properties$') || fail "no printer properties"
key Tab Tab Tab Down
shot print-dialog-landscape
key Return
xdotool windowfocus --sync "$DLG" || true
key Return
take_pdf print-page-two-copies.pdf
PDF=$ARTEFACTS/print-page-two-copies.pdf

pages=$(pages_of "$PDF")
check_sheets "$PDF"
[ $((pages % 2)) = 0 ] && [ "$pages" -ge 4 ] || fail "two copies of a page of several sheets: $pages sheet(s)"
sheets=$((pages / 2))
for copy in 1 2; do
    first=$(((copy - 1) * sheets + 1))
    last=$((copy * sheets))
    text=""
    for p in $(seq "$first" "$last"); do text="$text $(text_of "$PDF" "$p")"; done
    [[ "$(text_of "$PDF" "$first")" == " $FIRST_WORDS"* || "$(text_of "$PDF" "$first")" == "$FIRST_WORDS"* ]] ||
        fail "copy $copy does not begin with the page: $(text_of "$PDF" "$first" | cut -c1-80)"
    [[ "$text" == *"$LAST_WORDS"* ]] || fail "copy $copy lacks the tenth section's last words '$LAST_WORDS'"
    [[ "$(text_of "$PDF" "$last")" == *"$FOOTER" || "$(text_of "$PDF" "$last")" == *"$FOOTER " ]] ||
        fail "copy $copy does not end with '$FOOTER': $(text_of "$PDF" "$last" | tail -c 80)"
done
# Every sheet but the last of a copy ends with the footer and the sheet's number.
for copy in 1 2; do
    for s in $(seq 1 $((sheets - 1))); do
        end=$(text_of "$PDF" $(((copy - 1) * sheets + s)) | sed 's/ *$//')
        [[ "$end" == *"$FOOTER (sheet $s of $sheets)" ]] ||
            fail "copy $copy, sheet $s does not end with '$FOOTER (sheet $s of $sheets)': $(echo "$end" | tail -c 60)"
    done
    [[ "$(text_of "$PDF" $((copy * sheets)))" != *"(sheet"* ]] || fail "copy $copy: the last sheet is numbered"
done
echo "page printed in 2 copies of $sheets sheets each ($(stat -c %s "$PDF") bytes): fonts $(pdffonts "$PDF" | awk 'NR > 2 { print $1 }' | tr '\n' ' ')"
PAGE_PDF=$PDF

# Sheets 2 to 3 (Options, the range radio buttons are the fourth stop: Down picks "Pages
# from", then its two fields). The dialog opens at the two copies chosen last: the range comes
# twice, collated.
xdotool windowfocus --sync "$WID" || true
DLG=$(open_dialog "ctrl+p" '^Print$') || fail "no printer dialog"
sleep 0.3
key alt+o
sleep 0.3
key Tab Tab Tab Tab Down Tab
key ctrl+a
type_text 2
key Tab ctrl+a
type_text 3
shot print-dialog-range
key Return
take_pdf print-range.pdf
PDF=$ARTEFACTS/print-range.pdf
[ "$(pages_of "$PDF")" = 4 ] || fail "sheets 2 to 3 in two copies: $(pages_of "$PDF") sheets, not 4"
for p in 1 2 3 4; do
    want=$((p % 2 == 1 ? 2 : 3))
    [ "$(text_of "$PDF" "$p")" = "$(text_of "$PAGE_PDF" "$want")" ] ||
        fail "range 2 to 3: sheet $p is not sheet $want of the page: $(text_of "$PDF" "$p" | cut -c1-60)"
done
echo "range 2 to 3 in the kept 2 copies: sheets 2 3 2 3"

# Two copies uncollated (Collate, the stop after the copies): each sheet twice in place, as a
# printer makes uncollated copies. The range is the one print's only; all sheets again.
xdotool windowfocus --sync "$WID" || true
DLG=$(open_dialog "ctrl+p" '^Print$') || fail "no printer dialog"
sleep 0.3
key alt+o
sleep 0.3
key Tab Tab Tab Tab Tab Tab Tab space
shot print-dialog-uncollated
key Return
take_pdf print-uncollated.pdf
PDF=$ARTEFACTS/print-uncollated.pdf
[ "$(pages_of "$PDF")" = $((2 * sheets)) ] || fail "two uncollated copies: $(pages_of "$PDF") sheets, not $((2 * sheets))"
for p in $(seq 1 $((2 * sheets))); do
    want=$(((p + 1) / 2))
    [ "$(text_of "$PDF" "$p")" = "$(text_of "$PAGE_PDF" "$want")" ] ||
        fail "uncollated: sheet $p is not sheet $want of the page"
done
echo "two copies uncollated: each of the $sheets sheets twice in place"

# The Feast wizard: three writings on "unity", printed in one copy.
open_feast_wizard
sleep 0.5 # a busy machine shows the wizard before its first box takes keys
type_text "Lindenfall"
key alt+n
key alt+n
key alt+n
sleep 0.5
type_text "unity"
key alt+n
SELECT=$(wait_window '^(Select those Writtings for your Feast|Only 500 headers can be shown)$') ||
    fail "no selection window"
xdotool windowfocus --sync "$SELECT" || true
key space Down space Down space
shot print-feast-selection
key alt+o
sleep 0.5
xdotool windowfocus --sync "$FEAST" || true
DLG=$(open_dialog "alt+p" '^Print$') || fail "no printer dialog from the wizard"
sleep 0.3
shot print-feast-dialog
key Return
take_pdf print-feast.pdf
PDF=$ARTEFACTS/print-feast.pdf
check_sheets "$PDF"
pages=$(pages_of "$PDF")
HEADING="Lindenfall - The Feast of"
# The dialog kept the two copies, uncollated: each sheet of the document twice in place.
headings=$(text_of "$PDF" 0 | grep -o "$HEADING" | wc -l)
[ "$headings" = 6 ] || fail "$headings Feast headings printed, not 3 in each of 2 copies"
starts=0
for p in $(seq 1 "$pages"); do
    line=$(pdftotext -f "$p" -l "$p" "$PDF" - | sed -n 1p)
    [[ "$line" =~ ^The\ Local\ Spiritual\ Assembly\ of\ the\ Orvanes\ of\ Lindenfall\ +-\ +The\ Feast\ of ]] &&
        starts=$((starts + 1))
done
[ "$starts" = 6 ] || fail "$starts of $pages sheets begin with a writing's heading, not 6"
half=$((pages / 2))
for p in $(seq 1 "$half"); do
    [ "$(text_of "$PDF" $((2 * p - 1)))" = "$(text_of "$PDF" $((2 * p)))" ] ||
        fail "Feast copies not uncollated: sheet $((2 * p - 1)) differs from sheet $((2 * p))"
done
echo "Feast: 3 writings on $half sheets ($(stat -c %s "$PDF") bytes), each beginning a sheet, each sheet twice"
xdotool search --name '^19-Day Feast Preparation Wizard$' >/dev/null 2>&1 || fail "the wizard closed after printing"
xdotool windowfocus --sync "$FEAST" || true
key alt+c

# Print to File, the last entry of the printer list, cannot make copies: the program prints
# the page's sheets twice itself, and the file has twice the sheets of one copy, not four times.
xdotool windowfocus --sync "$WID" || true
DLG=$(open_dialog "ctrl+p" '^Print$') || fail "no printer dialog"
sleep 0.3
key End
shot print-to-file
key alt+o
sleep 0.3
key Tab Tab Tab Tab Tab Tab
key ctrl+a
type_text 2
key Tab space # Collate again: the program makes these copies, collated
shot print-to-file-two-copies
key Return
OUT=$HOME/print.pdf
for _ in $(seq 1 100); do
    [ -f "$OUT" ] && tail -c 1024 "$OUT" | grep -q '%%EOF' && break
    sleep 0.1
done
[ -f "$OUT" ] || fail "Print to File wrote no $OUT"
cp "$OUT" "$ARTEFACTS/print-to-file-two-copies.pdf"
check_sheets "$OUT"
[ "$(pages_of "$OUT")" = $((2 * sheets)) ] ||
    fail "Print to File, two copies: $(pages_of "$OUT") sheets, not twice $sheets"
for copy in 1 2; do
    [[ "$(text_of "$OUT" $((copy * sheets)) | sed 's/ *$//')" == *"$FOOTER" ]] ||
        fail "Print to File: copy $copy does not end with '$FOOTER'"
done
[ "$(text_of "$OUT" 0 | grep -o "(sheet [0-9]* of $sheets)" | wc -l)" = $((2 * (sheets - 1))) ] ||
    fail "Print to File: not every continued sheet is numbered"

# What the program told the user: the message box's text, read from the accessibility bus.
told() {
    local box
    box=$(wait_window '^Tessavel$') || fail "no message: $1"
    xdotool windowfocus --sync "$box" || true
    $ATSPI labels Tessavel | tr -s '[:space:]' ' '
}
# Presses a key that moves the page while the print waits, and says how long the window took to
# show the next page.
answers() {
    local before start now
    before=$(title)
    start=$(date +%s%N)
    xdotool key ctrl+Next
    for _ in $(seq 1 300); do
        [ "$(title)" != "$before" ] && break
        sleep 0.01
    done
    now=$(date +%s%N)
    [ "$(title)" != "$before" ] || fail "$1: the window did not answer a key"
    echo "$1: the window answered a key in $(((now - start) / 1000000)) ms"
}

# A queue that refuses jobs: the page is not printed, and the user is told so once.
cupsreject PDF || fail "cupsreject PDF"
xdotool windowfocus --sync "$WID" || true
DLG=$(open_dialog "ctrl+p" '^Print$') || fail "no printer dialog"
sleep 0.3
key Home
sleep 0.3
key Return
msg=$(told "refused job")
shot print-refused
[[ "$msg" == *"The page could not be printed: the printer PDF did not take the job"* ]] ||
    fail "refused job: the message was '$msg'"
key Return
sleep 1
! xdotool search --name '^Tessavel$' >/dev/null 2>&1 || fail "refused job: a second message"
echo "refused job: $msg"
cupsaccept PDF || fail "cupsaccept PDF"

# The print server stopped before the print: no printer dialog waits on it, the window answers,
# and the user is told once.
kill -STOP "$CUPSD_PID"
xdotool windowfocus --sync "$WID" || true
xdotool key ctrl+p
answers "print server stopped before the print"
msg=$(told "stopped print server")
shot print-server-stopped
[[ "$msg" == *"The page could not be printed: the print system ($CUPSDIR/cups.sock) does not answer"* ]] ||
    fail "stopped print server: the message was '$msg'"
! xdotool search --name '^Print$' >/dev/null 2>&1 || fail "a printer dialog on a stopped print server"
key Return
sleep 1
! xdotool search --name '^Tessavel$' >/dev/null 2>&1 || fail "stopped print server: a second message"
echo "stopped print server: $msg"
kill -CONT "$CUPSD_PID"

# Stopped while the printer dialog is open: the hand-over waits off the window's thread.
xdotool windowfocus --sync "$WID" || true
DLG=$(open_dialog "ctrl+p" '^Print$') || fail "no printer dialog"
sleep 0.3
kill -STOP "$CUPSD_PID"
key Return
# The dialog waits for the print server's answer, modal: the window takes no keys meanwhile,
# but it must still answer (here a question on the accessibility bus, which its thread answers).
start=$(date +%s%N)
$ATSPI role 'Tessavel - ' >/dev/null || fail "the window does not answer on the accessibility bus"
echo "print server stopped during the print: the window answered in $((($(date +%s%N) - start) / 1000000)) ms"
xdotool search --name '^Print$' >/dev/null 2>&1 || fail "the printer dialog closed before the print server answered"
msg=$(told "print server stopped during the print")
shot print-server-stopped-during
[[ "$msg" == *"The page could not be printed: "* ]] || fail "stopped during the print: the message was '$msg'"
key Return
echo "stopped during the print: $msg"
kill -CONT "$CUPSD_PID"

xdotool windowfocus --sync "$WID" || true
quit_app
echo "ok"
