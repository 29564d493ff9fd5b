#!/usr/bin/env bash
# Start-up time of Tamsik with 1000 subscriptions: from the start of the process until its main
# window is mapped on a real X display (Xvfb). Prints one line per run and the median.
#   bench/startup_time.sh [path/to/tamsik] [runs]
# Needs Xvfb and xdotool (Debian: xvfb xdotool).
set -euo pipefail

program=${1:-build/release/src/tamsik}
runs=${2:-5}
subscriptions=1000

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "startup_time: $tool is missing" >&2; exit 2; }
done
[ -x "$program" ] || { echo "startup_time: no program at $program" >&2; exit 2; }

work=$(mktemp -d)
display_number=$((100 + RANDOM % 800))
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# A tree of 1000 subscriptions in 20 folders, each with its cache file.
mkdir -p "$work/home/feeds"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<favoris>'
  key=1
  for folder in $(seq 20); do
    echo "<dir name=\"Dossier $folder\" key=\"$key\" visible=\"1\">"
    key=$((key + 1))
    for _ in $(seq $((subscriptions / 20))); do
      echo "<feed name=\"Flux $key\" url=\"http://127.0.0.1:9/$key.xml\" key=\"$key\" ttl=\"60\" cache=\"-7\"/>"
      printf '<rss version="2.0"><channel><title>Flux %s</title></channel></rss>\n' "$key" > "$work/home/feeds/$key.xml"
      key=$((key + 1))
    done
    echo '</dir>'
  done
  echo '</favoris>'
} > "$work/home/feeds.xml"

times=()
for run in $(seq "$runs"); do
  rm -f "$work/home/params.xml"
  start=$(date +%s.%N)
  TAMSIK_HOME="$work/home" "$program" >/dev/null 2>&1 &
  app_pid=$!
  xdotool search --sync --onlyvisible --name "Tamsik 3.1" >/dev/null
  end=$(date +%s.%N)
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
  app_pid=
  elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN {print b - a}')
  printf 'run %d: %.3f s\n' "$run" "$elapsed"
  times+=("$elapsed")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "median: %.3f s over %d runs\n", a[int((NR+1)/2)], NR}'
