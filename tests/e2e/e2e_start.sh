# The program starts on the shipped book and shows its first page.
source "$(dirname "$0")/lib.sh"
start_app
wait_title '^Tessavel - Section: 1 '
shot start
quit_app
echo "ok: $(title 2>/dev/null || echo closed)"
