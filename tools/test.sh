#!/bin/bash
# Installs what the tests need, builds everything and runs the whole test suite twice: in build/
# as the program ships (with a run under valgrind's memcheck), and in build-asan/ under
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails. Then cross-builds the
# part that needs no display for Windows and runs its tests under Wine, builds the Windows
# program with its libraries from Debian's sources (cached in build-windows-release/), runs a
# probe of the libraries and the program's own tests under Wine on an X server, tests the
# Windows zip and installer under Wine, and fuzzes the PNG decoder for a minute. The tests start
# X servers of their own; they never use the desktop's display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"

install_missing "${run_packages[@]}" "${test_packages[@]}" "${windows_packages[@]}"

failed=()
# Builds the tree in folder $1 with the CMake options that follow and runs its tests.
run_tree() {
    local dir=$root/$1
    shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "$@"
    cmake --build "$dir" -j "$(nproc)"
    (cd "$dir" && ctest --output-on-failure) || failed+=("$(basename "$dir")")
}
run_tree build -DGD_SANITIZE=OFF
run_tree build-asan -DGD_SANITIZE=ON
start=$SECONDS
"$root/tools/windows_check.sh" "$root/build-windows" || failed+=(windows)
echo "test.sh: the Windows cross-build and its tests under Wine took $((SECONDS - start)) s"
start=$SECONDS
"$root/tools/windows_build.sh" "$root/build-windows-release" || failed+=(windows-build)
echo "test.sh: the Windows build with its libraries took $((SECONDS - start)) s"
start=$SECONDS
{ "$root/tools/windows_probe.sh" "$root/build-windows-release" &&
    "$root/tools/windows_test.sh" "$root/build-windows-release"; } || failed+=(windows-wine)
echo "test.sh: the Windows program's tests under Wine took $((SECONDS - start)) s"
start=$SECONDS
"$root/tests/windows/release_test.sh" "$root/build-windows-release" || failed+=(windows-release)
echo "test.sh: the Windows zip and installer under Wine took $((SECONDS - start)) s"
"$root/tools/fuzz.sh" 60 || failed+=(fuzz)

if [ ${#failed[@]} -gt 0 ]; then
    echo "test.sh: failed in: ${failed[*]}" >&2
    exit 1
fi
echo "test.sh: everything passed"
