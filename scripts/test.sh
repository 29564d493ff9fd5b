#!/usr/bin/env bash
# Installs what is missing, builds Tamsik with its tests and runs every test headless. Warnings
# are errors under CI. Extra arguments go to ctest (for instance -L core).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
werror=OFF
[ -n "${CI:-}" ] && werror=ON
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMSIK_WERROR=$werror
cmake --build build/test
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/test --output-on-failure -j "$(nproc)" "$@"
