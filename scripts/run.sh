#!/usr/bin/env bash
# Installs what is missing, builds Tamsik in Release and starts it on its default data directory
# (TAMSIK_HOME when set, else ~/.local/share/tamsik). Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAMSIK_BUILD_TESTS=OFF
cmake --build build/release
exec build/release/src/tamsik "$@"
