#!/usr/bin/env bash
# Builds the program and the tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang),
# runs every test there, then runs each fuzz target for a bounded time on its seed corpus.
# Fails on a sanitizer report, a crash, a leak or a wrong answer.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
build=${SANITIZE_BUILD:-build-sanitize}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTESSAVEL_SANITIZE=ON -DTESSAVEL_FUZZ=ON -DTESSAVEL_BUILD_BENCH=OFF
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_odr_violation=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -LE package

for target in import settings pagenumber query storedvalues; do
    corpus=$(mktemp -d)
    work=$(mktemp -d)
    cp tests/fuzz/corpus/$target/* "$corpus"/
    echo "== fuzz_$target for ${seconds}s"
    set +e
    (cd "$work" && "$OLDPWD/$build/fuzz_$target" -max_total_time="$seconds" -max_len=4096 \
        -timeout=10 -print_final_stats=1 "$corpus" >"$work/log" 2>&1)
    rc=$?
    set -e
    grep -E 'stat::number_of_executed_units' "$work/log" || true
    if [ "$rc" -ne 0 ]; then
        tail -n 60 "$work/log"
        echo "fuzz_$target found a fault (exit $rc); the input is in $work" >&2
        exit 1
    fi
    rm -rf "$corpus" "$work"
done
