#!/bin/bash
# Builds the benches and runs every one of them, the display benches on X servers of their own
# (tests/xserver/run-with-x.sh), and prints the figures. See bench/README.md.
#   bench/run.sh [build-dir]                      RelWithDebInfo in build-bench by default
#   BUILD_TYPE=Release bench/run.sh build-release
# Shorter or longer runs: FRAMES (unpaced frames a row, 3000), PACED_SECONDS (a row, 10),
# SCALED_FRAMES (unpaced frames a block, 300), SCALED_ROUNDS (5), STARTUP_TRIALS (13),
# IDLE_SECONDS (a stretch, 10), IDLE_ROUNDS (3).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench}
type=${BUILD_TYPE:-RelWithDebInfo}
with_x=$root/tests/xserver/run-with-x.sh

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$build" -j"$(nproc)" --target sim_bench frame_bench flip_bench scaled_frame_bench \
    startup_bench dialog_idle_bench gl_call_counter gravity-demo >/dev/null
bench=$build/bench

echo "== machine"
echo "cpus: $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')"
echo "kernel: $(uname -r), load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
if command -v glxinfo >/dev/null; then
    "$with_x" -- glxinfo -B 2>/dev/null | grep -E 'OpenGL (renderer|version) string'
else
    echo "mesa: $(dpkg-query -W -f '${Version}' libgl1-mesa-dri 2>/dev/null || echo unknown)"
fi
echo "build: $type in $build"

echo
echo "== simulation steps (Google Benchmark, 5 repetitions)"
"$bench/sim_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>&1 |
    grep -E '^(BM_|Benchmark|-)' | grep -vE '_(mean|stddev)'

echo
echo "== frames: empty, plain GL, program (unpaced, then paced)"
"$with_x" --xorg -- bash -c 'echo "X server: $GD_XSERVER"; "$1/frame_bench" "$2" "$3" &&
    echo && echo "== flip pacing of an empty frame (flip_bench)" && "$1/flip_bench" 600' \
    run "$bench" "${FRAMES:-3000}" "${PACED_SECONDS:-10}"

echo
echo "== scaled frames, program + X server: Xvnc, then weston's XWayland"
"$with_x" --xvnc -- "$bench/scaled_frame_bench" "${SCALED_FRAMES:-300}" "${SCALED_ROUNDS:-5}"
"$with_x" --xorg -- "$root/tests/xserver/run-with-weston.sh" -- \
    sh -c 'DISPLAY=$GD_XWAYLAND_DISPLAY exec "$@"' sh \
    "$bench/scaled_frame_bench" "${SCALED_FRAMES:-300}" "${SCALED_ROUNDS:-5}"

echo
echo "== start-up"
"$with_x" --xorg --wm -- "$bench/startup_bench" "${STARTUP_TRIALS:-13}"

echo
echo "== dialog at rest"
"$with_x" --xorg --wm -- "$bench/dialog_idle_bench" "${IDLE_SECONDS:-10}" "${IDLE_ROUNDS:-3}"
