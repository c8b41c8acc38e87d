#!/bin/bash
# Builds the PNG decoder's fuzzer with clang and runs it for a bounded time (default 60 s),
# starting from the PNG fixtures. Fails on a crash, a leak or a timeout.
#   tools/fuzz.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=$root/build-fuzz
cmake -S "$root/tests/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
corpus=$build/corpus
mkdir -p "$corpus"
# New inputs go to the scratch corpus; the committed seeds stay as they are.
"$build/pixmap_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 "$corpus" "$root/tests/fixtures/png" 2>&1 | tail -n 25
