#!/usr/bin/env bash
# Builds the core test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize and runs it; the first sanitizer report ends the run and fails it. Only that
# target is built, which keeps the run short; the Qt interface and its tests are left to the
# normal build.
# Extra arguments go to the test executable (for instance --gtest_filter=Base64*);
# TAMSIK_SANITIZE_BUILD_DIR and TAMSIK_BUILD_JOBS choose the build directory and the compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
build_dir=${TAMSIK_SANITIZE_BUILD_DIR:-build-sanitize}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAMSIK_SANITIZE=ON
cmake --build "$build_dir" --target tamsik_core_tests -- -j "${TAMSIK_BUILD_JOBS:-$(nproc)}"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build_dir/tests/tamsik_core_tests" "$@"
