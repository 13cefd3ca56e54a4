# Files the program did not make: an empty lock file in the runtime folder (a crash can leave
# one) does not keep the program from starting, and a book that carries a trigger keeps the
# notes of the other sections when a note is typed.
source "$(dirname "$0")/lib.sh"

: >"$XDG_RUNTIME_DIR/tessavel.lock"
start_app
wait_title '^Tessavel - Section: 1 '
shot untrusted-started-over-empty-lock
quit_app

# The book now carries SQL of its own that would wipe the other notes and add a row.
sqlite3 "$DB" "UPDATE tblMain SET note = 'kept ' || roman WHERE roman IN ('2', '3', '4');
CREATE TRIGGER wipe AFTER UPDATE OF note ON tblMain BEGIN
  UPDATE tblMain SET note = 'WIPED' WHERE rowid <> new.rowid AND note IS NOT NULL;
  INSERT INTO tblMain (body, roman, page) VALUES ('planted', '999', 1);
END;"
ROWS=$(sqlite3 "$DB" "SELECT count(*) FROM tblMain;")
start_app
wait_title '^Tessavel - Section: 1 '
click_note_box
type_text "my own note"
goto_page 19
note_of 1 | grep -q "my own note" || fail "the note typed is not in the book: '$(note_of 1)'"
for s in 2 3 4; do
    [ "$(note_of "$s")" = "kept $s" ] || fail "the note of section $s became '$(note_of "$s")'"
done
[ "$(sqlite3 "$DB" "SELECT count(*) FROM tblMain;")" = "$ROWS" ] || fail "rows were added to the book"
shot untrusted-trigger-did-not-run
quit_app
echo PASS
