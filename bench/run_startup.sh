#!/usr/bin/env bash
# Start-up of the real program against the floor program, run by run under one Xvfb display:
# the time from starting the process until its window (title "Tessavel - Section: ..." or
# "Floor - ...") is mapped and viewable, and the program's proportional memory (PSS) at that
# moment. Each run has its own HOME and a fresh copy of the book in an empty working folder.
#
#   bench/run_startup.sh [BUILD_DIR [RUNS [BOOK]]]
#
# BUILD_DIR defaults to build, RUNS to 20, BOOK to the build's shipped vornik.mdb (a book made
# with tessavel-genbook works too). Needs xvfb-run, xdotool and a build with the benchmarks.
# The program reads a large book on after its first page is shown, so PSS is read a second time
# SETTLE seconds later (default 1.5): the memory of the book once it is read to the end.
set -euo pipefail

BUILD=$(readlink -f "${1:-build}")
RUNS=${2:-20}
BOOK=$(readlink -f "${3:-$BUILD/vornik.mdb}")
APP=$BUILD/tessavel
FLOOR=$BUILD/tessavel-floor
for f in "$APP" "$FLOOR" "$BOOK"; do
    [ -e "$f" ] || { echo "missing: $f" >&2; exit 2; }
done

if [ -z "${TESSAVEL_STARTUP_DISPLAY:-}" ]; then
    export TESSAVEL_STARTUP_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$BUILD" "$RUNS" "$BOOK"
fi
unset QT_QPA_PLATFORM

WORK=$(mktemp -d)
PID=
cleanup() {
    if [ -n "$PID" ]; then
        kill "$PID" 2>/dev/null || true
        wait "$PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

# run_once NAME TITLE_PATTERN COMMAND...: prints
# "<microseconds> <PSS kB> <width> <height> <PSS kB after SETTLE seconds>".
run_once() {
    local name=$1 pattern=$2
    shift 2
    local dir
    dir=$(mktemp -d "$WORK/$name.XXXX")
    mkdir -p "$dir/home" "$dir/run"
    cp "$BOOK" "$dir/run/vornik.mdb"
    sync
    local t0 t1 wid=
    t0=$(date +%s%N)
    (cd "$dir/run" && HOME=$dir/home XDG_CONFIG_HOME=$dir/home/.config \
        XDG_DATA_HOME=$dir/home/.local/share XDG_CACHE_HOME=$dir/home/.cache exec "$@") \
        >"$dir/log" 2>&1 &
    PID=$!
    # A tight loop: xdotool's own --sync polls only twice a second.
    local deadline=$((t0 + 30000000000))
    while :; do
        wid=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1) || true
        [ -n "$wid" ] && break
        if ! kill -0 "$PID" 2>/dev/null || [ "$(date +%s%N)" -gt "$deadline" ]; then
            echo "$name: no window matching '$pattern' (log: $(cat "$dir/log"))" >&2
            exit 1
        fi
    done
    t1=$(date +%s%N)
    local pss
    pss=$(awk '/^Pss:/ {print $2}' "/proc/$PID/smaps_rollup")
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$wid")
    local width height
    width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
    sleep "${SETTLE:-1.5}"
    local settled
    settled=$(awk '/^Pss:/ {print $2}' "/proc/$PID/smaps_rollup")
    kill "$PID"
    wait "$PID" 2>/dev/null || true
    PID=
    rm -rf "$dir"
    echo "$(((t1 - t0) / 1000)) $pss $width $height $settled"
}

# Medians and ranges of one column of a file of results.
stats() { # FILE COLUMN -> "median min max"
    sort -n -k"$2","$2" "$1" | awk -v c="$2" '{v[NR]=$c} END {
        m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2
        print m, v[1], v[NR]}'
}

# A warm-up run of each (disk cache, font cache) that also gives the main window's size, so
# the floor shows the same area of text.
read -r _ _ W H _ < <(run_once warmup '^Tessavel - Section:' "$APP")
run_once warmup '^Floor - ' "$FLOOR" "$W" "$H" >/dev/null

: >"$WORK/app.txt"
: >"$WORK/floor.txt"
for i in $(seq 1 "$RUNS"); do
    run_once app '^Tessavel - Section:' "$APP" >>"$WORK/app.txt"
    run_once floor '^Floor - ' "$FLOOR" "$W" "$H" >>"$WORK/floor.txt"
    printf '.' >&2
done
echo >&2

read -r at amin amax < <(stats "$WORK/app.txt" 1)
read -r ft fmin fmax < <(stats "$WORK/floor.txt" 1)
read -r ap apmin apmax < <(stats "$WORK/app.txt" 2)
read -r fp fpmin fpmax < <(stats "$WORK/floor.txt" 2)
read -r as asmin asmax < <(stats "$WORK/app.txt" 5)
read -r fs fsmin fsmax < <(stats "$WORK/floor.txt" 5)
echo "Start-up to the first page on screen, $RUNS runs each, interleaved; book $(basename "$BOOK")" \
     "($(stat -c %s "$BOOK") bytes); window ${W}x${H}"
awk -v at="$at" -v amin="$amin" -v amax="$amax" -v ft="$ft" -v fmin="$fmin" -v fmax="$fmax" \
    -v ap="$ap" -v apmin="$apmin" -v apmax="$apmax" -v fp="$fp" -v fpmin="$fpmin" -v fpmax="$fpmax" \
    -v as="$as" -v asmin="$asmin" -v asmax="$asmax" -v fs="$fs" -v fsmin="$fsmin" -v fsmax="$fsmax" \
    -v settle="${SETTLE:-1.5}" 'BEGIN {
    printf "%-10s %12s %22s %12s %22s\n", "program", "time median", "[min - max]", "PSS median", "[min - max]"
    printf "%-10s %9.1f ms %22s %9d kB %22s\n", "tessavel", at/1000, sprintf("[%.1f - %.1f ms]", amin/1000, amax/1000), ap, sprintf("[%d - %d kB]", apmin, apmax)
    printf "%-10s %9.1f ms %22s %9d kB %22s\n", "floor", ft/1000, sprintf("[%.1f - %.1f ms]", fmin/1000, fmax/1000), fp, sprintf("[%d - %d kB]", fpmin, fpmax)
    printf "ratio      time x%.2f, PSS x%.2f (targets: at most x1.50 each)\n", at/ft, ap/fp
    printf "%s s later: tessavel %d kB [%d - %d kB], floor %d kB [%d - %d kB], PSS x%.2f\n", settle, as, asmin, asmax, fs, fsmin, fsmax, as/fs
}'
