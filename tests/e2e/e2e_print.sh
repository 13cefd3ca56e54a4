# Printing through a real print system: a private CUPS with the cups-pdf virtual printer, the
# real printer dialog with two copies chosen in it, and the PDF that comes out: two pages, each
# with the image of the print surface.
if ! command -v cupsd >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1 ||
    [ ! -f /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd ]; then
    echo "SKIP: cupsd, lpadmin or the cups-pdf printer driver is not installed (scripts/install-deps.sh --test)"
    exit 77
fi
if ! command -v pdfinfo >/dev/null 2>&1 || ! command -v pdfimages >/dev/null 2>&1; then
    echo "SKIP: pdfinfo and pdfimages (poppler-utils) are not installed"
    exit 77
fi
source "$(dirname "$0")/lib.sh"

CUPSD_PID=
CUPSDIR=$WORK/cups
stop_cups() {
    if [ -n "$CUPSD_PID" ]; then
        kill "$CUPSD_PID" 2>/dev/null || true
        wait "$CUPSD_PID" 2>/dev/null || true
    fi
}
trap 'stop_cups; cleanup' EXIT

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
# ANONYMOUS folder. A marker tells this job's file from older ones.
MARK=$WORK/print-started
touch "$MARK"
sleep 1

start_app
wait_title '^Tessavel - Section: 1  p'
key ctrl+p
DLG=$(wait_window '^Print$') || fail "no printer dialog"
xdotool windowfocus --sync "$DLG" || true
sleep 0.3
# Options >> (Alt+O) opens the Copies page; from that button the copies field is the sixth
# stop of the tab order. Its text is selected on entry; Ctrl+A makes sure.
key alt+o
sleep 0.3
key Tab Tab Tab Tab Tab Tab
key ctrl+a
type_text 2
shot print-dialog-two-copies
key Return

# The job: completed in the private queue, then its file complete on disk.
for _ in $(seq 1 300); do
    if lpstat -W completed -o 2>/dev/null | grep -q '^PDF-' && [ -z "$(lpstat -o 2>/dev/null)" ]; then
        break
    fi
    sleep 0.1
done
JOB=$(lpstat -W completed -o 2>/dev/null | awk '/^PDF-/ { sub("PDF-", "", $1); print $1; exit }')
[ -n "$JOB" ] || fail "no completed print job (queue: $(lpstat -o 2>&1); log: $(tail -5 "$CUPSDIR/log/error_log" 2>/dev/null))"
PDF=
for _ in $(seq 1 100); do
    PDF=$(find /root/PDF /var/spool/cups-pdf -name "*job_${JOB}*.pdf" -newer "$MARK" 2>/dev/null | head -1)
    if [ -n "$PDF" ] && tail -c 1024 "$PDF" | grep -q '%%EOF'; then
        break
    fi
    PDF=
    sleep 0.1
done
[ -n "$PDF" ] || fail "no PDF of job $JOB from cups-pdf"
cp "$PDF" "$ARTEFACTS/print-two-copies.pdf"
rm -f "$PDF"

pages=$(pdfinfo "$ARTEFACTS/print-two-copies.pdf" | awk '/^Pages:/ { print $2 }')
[ "$pages" = "2" ] || fail "two copies chosen, $pages page(s) printed"
# One image (the print surface) on each page.
images=$(pdfimages -list "$ARTEFACTS/print-two-copies.pdf" | awk 'NR > 2 && $3 == "image" { print $1 }' | sort -u | tr '\n' ' ')
[ "$images" = "1 2 " ] || fail "expected the surface's image on pages 1 and 2, found images on pages: $images"
echo "printed job $JOB: $pages pages, images on pages $images"

quit_app
echo "ok"
