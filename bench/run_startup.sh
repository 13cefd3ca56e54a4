#!/usr/bin/env bash
# Start-up of the real program against the floor program, run by run under one Xvfb display:
# the time from starting the process until its first drawing into its window (title
# "Tessavel - Section: ..." or "Floor - ..."), the program's proportional memory (PSS) at that
# moment and SETTLE seconds later. Each run has a fresh copy of the book in an empty working
# folder, and a runtime folder of its own in memory (/dev/shm), as a desktop session's
# XDG_RUNTIME_DIR is. Each run starts as a returning user: with a copy of the home folder its
# program's warm-up run left behind (settings written, the book's own copy made). FIRST_START=1
# gives every run an empty home folder instead, a first start each time.
#
#   bench/run_startup.sh [BUILD_DIR [RUNS [BOOK]]]
#   BEFORE=OTHER_BUILD_DIR bench/run_startup.sh ...   # a second program in the same rounds
#
# BUILD_DIR defaults to build, RUNS to 15, BOOK to the build's shipped vornik.mdb (a book made
# with tessavel-genbook works too, e.g. `tessavel-genbook 1M big.mdb`). With BEFORE the program
# of that build runs in every round too, between this build's and the floor, so the two are
# compared under the same load. Needs xvfb-run, xdotool, sqlite3 and a build with the benchmarks
# (tessavel-floor, tessavel-firstpaint). SETTLE defaults to 2 (seconds).
set -euo pipefail

BUILD=$(readlink -f "${1:-build}")
RUNS=${2:-15}
BOOK=$(readlink -f "${3:-$BUILD/vornik.mdb}")
SETTLE=${SETTLE:-2}
APP=$BUILD/tessavel
FLOOR=$BUILD/tessavel-floor
PAINT=$BUILD/tessavel-firstpaint
OLD=
[ -n "${BEFORE:-}" ] && OLD=$(readlink -f "$BEFORE")/tessavel
for f in "$APP" "$FLOOR" "$PAINT" "$BOOK" ${OLD:+"$OLD"}; do
    [ -e "$f" ] || { echo "missing: $f" >&2; exit 2; }
done

if [ -z "${TESSAVEL_STARTUP_DISPLAY:-}" ]; then
    export TESSAVEL_STARTUP_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$BUILD" "$RUNS" "$BOOK"
fi
unset QT_QPA_PLATFORM

WORK=$(mktemp -d)
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    RUNTIME=$(mktemp -d /dev/shm/tessavel-bench.XXXX)
else
    RUNTIME=$WORK
fi
PID=
WATCH=
cleanup() {
    for p in $PID $WATCH; do
        kill "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    rm -rf "$WORK" "$RUNTIME"
}
trap cleanup EXIT

# run_once NAME TITLE_PREFIX COMMAND...: prints
# "<microseconds to first paint> <PSS kB then> <width> <height> <PSS kB SETTLE s later>
#  <microseconds to the window's mapping> <processor microseconds by the first paint>".
run_once() {
    local name=$1 prefix=$2
    shift 2
    local dir runtime
    dir=$(mktemp -d "$WORK/$name.XXXX")
    mkdir -p "$dir/home" "$dir/run"
    runtime=$(mktemp -d "$RUNTIME/$name.XXXX")
    chmod 700 "$runtime"
    if [ -z "${FIRST_START:-}" ] && [ -d "$WORK/home-$name" ]; then
        cp -a "$WORK/home-$name/." "$dir/home/"
    fi
    cp "$BOOK" "$dir/run/vornik.mdb"
    sync
    "$PAINT" "$prefix" "$dir/pid" >"$dir/paint" 2>"$dir/paint.err" &
    WATCH=$!
    until grep -q '^ready' "$dir/paint" 2>/dev/null; do
        kill -0 "$WATCH" 2>/dev/null || { echo "tessavel-firstpaint: $(cat "$dir/paint.err")" >&2; exit 1; }
    done
    local t0
    t0=$(date +%s%N)
    (cd "$dir/run" && HOME=$dir/home XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$dir/home/.config \
        XDG_DATA_HOME=$dir/home/.local/share XDG_CACHE_HOME=$dir/home/.cache exec "$@") \
        >"$dir/log" 2>&1 &
    PID=$!
    echo "$PID" >"$dir/pid"
    if ! wait "$WATCH"; then
        WATCH=
        echo "$name: no window drawn with a title starting '$prefix' (log: $(cat "$dir/log"))" >&2
        exit 1
    fi
    WATCH=
    local mappedNs paintedNs pss cpuNs
    read -r mappedNs paintedNs pss cpuNs < <(tail -n1 "$dir/paint")
    local wid geometry width height
    wid=$(xdotool search --onlyvisible --name "^$prefix" 2>/dev/null | head -n1) || true
    geometry=$(xdotool getwindowgeometry --shell "$wid")
    width=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
    height=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
    sleep "$SETTLE"
    local settled
    settled=$(awk '/^Pss:/ {print $2}' "/proc/$PID/smaps_rollup")
    kill "$PID"
    wait "$PID" 2>/dev/null || true
    PID=
    case $name in warmup-*) cp -a "$dir/home" "$WORK/home-${name#warmup-}" ;; esac
    rm -rf "$dir" "$runtime"
    echo "$(((paintedNs - t0) / 1000)) $pss $width $height $settled $(((mappedNs - t0) / 1000))" \
        "$((cpuNs / 1000))"
}

# Medians and ranges of one column of a file of results.
stats() { # FILE COLUMN -> "median min max"
    sort -n -k"$2","$2" "$1" | awk -v c="$2" '{v[NR]=$c} END {
        m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2
        print m, v[1], v[NR]}'
}

# The book's size decides which targets apply.
SECTIONS=$(sqlite3 "$BOOK" 'SELECT count(*) FROM tblMain')
TEXT=$(sqlite3 "$BOOK" 'SELECT sum(length(CAST(body AS BLOB))) FROM tblMain')
if [ "$SECTIONS" -le 1000 ]; then
    T_TIME=1.15 T_PSS=1.2
elif [ "$SECTIONS" -le 40000 ]; then
    T_TIME=1.3 T_PSS=1.5
elif [ "$SECTIONS" -le 200000 ]; then
    T_TIME=1.3 T_PSS=2.0
else
    T_TIME=- T_PSS=- # no start-up target on a million sections: watched for growth only
fi

# A warm-up run of each (disk cache, font cache, the home folder the later runs start from)
# that also gives the main window's size, so the floor shows the same area of text.
read -r _ _ W H _ _ < <(run_once warmup-app 'Tessavel - Section:' "$APP")
[ -n "$OLD" ] && run_once warmup-before 'Tessavel - Section:' "$OLD" >/dev/null
run_once warmup-floor 'Floor - ' "$FLOOR" "$W" "$H" >/dev/null

: >"$WORK/app.txt"
: >"$WORK/old.txt"
: >"$WORK/floor.txt"
for i in $(seq 1 "$RUNS"); do
    run_once app 'Tessavel - Section:' "$APP" >>"$WORK/app.txt"
    [ -n "$OLD" ] && run_once before 'Tessavel - Section:' "$OLD" >>"$WORK/old.txt"
    run_once floor 'Floor - ' "$FLOOR" "$W" "$H" >>"$WORK/floor.txt"
    printf '.' >&2
done
echo >&2

echo "Start-up to the first page drawn, $RUNS rounds interleaved; book $(basename "$BOOK")" \
     "($SECTIONS sections, $TEXT bytes of text, file $(stat -c %s "$BOOK") bytes); window ${W}x${H};" \
     "$([ -n "${FIRST_START:-}" ] && echo "a first start each run" || echo "a returning user's start")"
printf '%-10s %22s %22s %22s %22s %14s %14s\n' program "first paint ms" "[min - max]" \
    "PSS at paint kB" "[min - max]" "mapped ms" "CPU ms"
row() { # LABEL FILE
    local t tmin tmax p pmin pmax m u
    read -r t tmin tmax < <(stats "$2" 1)
    read -r p pmin pmax < <(stats "$2" 2)
    read -r m _ _ < <(stats "$2" 6)
    read -r u _ _ < <(stats "$2" 7)
    awk -v l="$1" -v t="$t" -v a="$tmin" -v b="$tmax" -v p="$p" -v c="$pmin" -v d="$pmax" -v m="$m" \
        -v u="$u" 'BEGIN { printf "%-10s %19.1f ms %22s %19d kB %22s %11.1f ms %11.1f ms\n", l,
                 t/1000, sprintf("[%.1f - %.1f]", a/1000, b/1000), p, sprintf("[%d - %d]", c, d),
                 m/1000, u/1000 }'
}
row tessavel "$WORK/app.txt"
[ -n "$OLD" ] && row before "$WORK/old.txt"
row floor "$WORK/floor.txt"

read -r ft _ _ < <(stats "$WORK/floor.txt" 1)
read -r fp _ _ < <(stats "$WORK/floor.txt" 2)
read -r fs _ _ < <(stats "$WORK/floor.txt" 5)
ratios() { # LABEL FILE
    local t p s
    read -r t _ _ < <(stats "$2" 1)
    read -r p _ _ < <(stats "$2" 2)
    read -r s _ _ < <(stats "$2" 5)
    awk -v l="$1" -v t="$t" -v p="$p" -v s="$s" -v ft="$ft" -v fp="$fp" -v fs="$fs" \
        -v text="$TEXT" -v settle="$SETTLE" -v tt="$T_TIME" -v tp="$T_PSS" 'BEGIN {
        printf "%-10s time x%.2f (target %s), PSS at paint x%.2f (target %s), ", l, t/ft,
               tt == "-" ? "none" : "at most x" tt, p/fp, tp == "-" ? "none" : "at most x" tp
        printf "%s s later %d kB = x%.2f;\n", settle, s, s/fs
        printf "%-10s the text read after the first paint: %.2f bytes a byte of text" \
               " (PSS later - at paint), %.2f beyond the floor (target at most 1.2)\n", "",
               (s - p) * 1024 / text, (s - fs) * 1024 / text
    }'
}
ratios tessavel "$WORK/app.txt"
[ -n "$OLD" ] && ratios before "$WORK/old.txt"
exit 0
