#!/bin/bash
# Installs what is missing, builds the program in build/ and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/packages.sh"

install_missing "${run_packages[@]}"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build "$root/build" -j "$(nproc)" --target gravity-demo
exec "$root/build/app/gravity-demo"
