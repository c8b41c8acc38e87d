#!/bin/bash
# Builds the PNG decoder's fuzzer with clang and runs it for a bounded time (default 60 s),
# starting from the PNG fixtures. Fails on a crash, a leak, a timeout or running out of memory;
# the input that did it is left in build-fuzz/ as crash-*, leak-*, timeout-* or oom-*.
#   tools/fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$root/build-fuzz
cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
corpus=$build/corpus
mkdir -p "$corpus"
log=$build/fuzz.log
# New inputs go to the scratch corpus; the committed seeds stay as they are.
status=0
"$build/pixmap_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/tests/fuzz/png.dict" -artifact_prefix="$build/" -print_final_stats=1 \
    "$corpus" "$root/tests/fixtures/png" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 80 "$log"
    echo "fuzz: the PNG decoder failed (status $status); full log in $log" >&2
    exit 1
fi
grep -E '^(#[0-9]+ +DONE|Done|stat::)' "$log"
