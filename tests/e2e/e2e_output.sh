# The display menus, the temporary window and the export, as a person reaches them with the
# keyboard: View > Font Size > Really too large, Shift+F11, Ctrl+N, the Options dialog left
# for the main window, and Ctrl+T through the save dialog.
source "$(dirname "$0")/lib.sh"
start_app
wait_title '^Tessavel - Section: 1  p'
before=$(title)
shot output-before

# View menu by its access key, then Font Size (F) and Really too large (R).
key alt+v
key f
key r
sleep 0.5
shot output-really-too-large
diff=$(compare -metric AE "$ARTEFACTS/output-before.png" "$ARTEFACTS/output-really-too-large.png" null: 2>&1 || true)
[ "${diff%% *}" != "0" ] || fail "the page looks the same after Really too large"

# Ten sections per page: the caption names a later last page.
xdotool windowfocus --sync "$WID" || true
key shift+F11
for _ in $(seq 1 50); do
    [ "$(title)" != "$before" ] && break
    sleep 0.1
done
[ "$(title)" != "$before" ] || fail "Shift+F11 did not change the page ('$(title)')"
echo "ten sections: $(title)"

# The temporary window, closed again with Esc.
key ctrl+n
TMP=$(wait_window '^Temporary Window$') || fail "no temporary window"
sleep 0.3
shot output-temporary-window
xdotool windowfocus --sync "$TMP" || true
key Escape
for _ in $(seq 1 50); do
    xdotool search --name '^Temporary Window$' >/dev/null 2>&1 || break
    sleep 0.1
done
! xdotool search --name '^Temporary Window$' >/dev/null 2>&1 || fail "Esc did not close the temporary window"

# The Options dialog closes, applying nothing, when the user turns back to the main window.
xdotool windowfocus --sync "$WID" || true
key ctrl+o
OPT=$(wait_window '^Options$') || fail "no Options dialog"
sleep 0.3
shot output-options
xdotool windowfocus --sync "$WID" || true
for _ in $(seq 1 50); do
    xdotool search --name '^Options$' >/dev/null 2>&1 || break
    sleep 0.1
done
! xdotool search --name '^Options$' >/dev/null 2>&1 || fail "the Options dialog stayed open when left"

# Export through the real save dialog: the file name typed, Enter.
xdotool windowfocus --sync "$WID" || true
DLG=$(open_dialog "ctrl+t" '^Save current page as text') || fail "no save dialog"
sleep 0.3
OUT=$WORK/exported.txt
save_as "$OUT" || fail "no exported file at $OUT"
head -c 40 "$OUT" | grep -q '^Tessavel - Section: 1 ' || fail "the export does not start with the caption"
grep -q $'\r$' "$OUT" || fail "the export has no CR LF line ends"
tail -c 2 "$OUT" | od -An -c | grep -q '\\r  \\n' || fail "the export does not end with CR LF"
echo "exported $(wc -c <"$OUT") bytes"

quit_app
echo "ok"
