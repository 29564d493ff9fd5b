#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz and runs each one for the given number of seconds (30 by default) on a copy of
# its corpus, so that the inputs found on the way do not land in the repository. Any crash, leak,
# time-out or sanitizer report fails the run; the input that caused it is kept in the run's
# directory, named in the output, for minimising and adding to fuzz/corpus/<target>/.
# TAMSIK_FUZZ_JOBS (default 1) runs that many targets at once; TAMSIK_FUZZ_BUILD_DIR and
# TAMSIK_BUILD_JOBS choose the build directory and the compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [seconds]" >&2; exit 2 ;;
esac

scripts/install-deps.sh build
fuzz_packages=(clang-14 libclang-rt-14-dev)
missing=()
for package in "${fuzz_packages[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != "installed" ]; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

build_dir=${TAMSIK_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAMSIK_FUZZ=ON -DTAMSIK_BUILD_TESTS=OFF
cmake --build "$build_dir" --target tamsik_fuzzers -- -j "${TAMSIK_BUILD_JOBS:-$(nproc)}"

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/tamsik-fuzz-run.XXXXXX")
# The loaders read files: their scratch files go to memory when the machine has it, in a
# directory of this run that goes with it, whatever way the targets end.
scratch_parent=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_parent=/dev/shm
scratch_dir=$(mktemp -d "$scratch_parent/tamsik-fuzz-scratch.XXXXXX")
trap 'rm -rf "$scratch_dir"' EXIT
export TMPDIR=$scratch_dir
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One target: its corpus copied, then libFuzzer for the given time. Feeds and pages of 64 KiB
# reach every branch a larger one would; five seconds for one such input, on a loaded machine
# and under the sanitizers, is already a hang.
run_target() {
  local name=$1 work="$run_dir/$1"
  mkdir -p "$work/corpus" "$work/findings"
  cp fuzz/corpus/"$name"/* "$work/corpus/"
  if "$build_dir/fuzz/$name" "$work/corpus" -max_total_time="$seconds" -max_len=65536 -timeout=5 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/" >"$work/log" 2>&1; then
    echo "$name: $(grep -E '^#[0-9]+' "$work/log" | tail -n 1)"
  else
    echo "$name: FAILED, see $work/log and $work/findings/" >&2
    tail -n 40 "$work/log" >&2
    return 1
  fi
}

targets=()
for source in fuzz/*Fuzzer.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
status=0
jobs_at_once=${TAMSIK_FUZZ_JOBS:-1}
pids=()
for name in "${targets[@]}"; do
  run_target "$name" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs_at_once" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
[ $status -eq 0 ] && rm -rf "$run_dir"
exit $status
