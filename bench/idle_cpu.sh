#!/usr/bin/env bash
# CPU that Tamsik uses while nothing happens, its window shown on a real X display (Xvfb with
# openbox), with the focus in the address box (its caret blinks), the tree, the item list and the
# page: the program and its browser processes, over SECONDS for each, as a share of one core.
#   bench/idle_cpu.sh [path/to/tamsik] [seconds]
# Needs Xvfb, openbox and xdotool (Debian: xvfb openbox xdotool).
set -euo pipefail

program=${1:-build/release/src/tamsik}
seconds=${2:-60}

for tool in Xvfb openbox xdotool; do
  command -v "$tool" >/dev/null || { echo "idle_cpu: $tool is missing" >&2; exit 2; }
done
[ -x "$program" ] || { echo "idle_cpu: no program at $program" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  local index
  # Newest first, each waited for: the program writes its files on its way out.
  for ((index = ${#pids[@]} - 1; index >= 0; index--)); do
    kill -- "-${pids[index]}" 2>/dev/null || true
    wait "${pids[index]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Each in a process group of its own, so that its helpers go with it.
start() {
  setsid "$@" >"$work/$(basename "$1").log" 2>&1 </dev/null &
  pids+=("$!")
}

start Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display"
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
start openbox --sm-disable
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id #" && break; sleep 0.1; done

# A few subscriptions, one of them with items to list.
mkdir -p "$work/home/feeds" "$work/runtime"
chmod 700 "$work/runtime"
cat >"$work/home/feeds.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<favoris>
  <dir name="Actualités" key="1" visible="1">
    <feed name="Monde" url="http://127.0.0.1:9/monde.xml" key="2" ttl="60" cache="-7"/>
    <feed name="Sport" url="http://127.0.0.1:9/sport.xml" key="3" ttl="60" cache="-7"/>
  </dir>
</favoris>
XML
{
  echo '<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Monde</title>'
  for i in $(seq 30); do echo "<item><title>Article $i</title><description>Texte $i</description></item>"; done
  echo '</channel></rss>'
} >"$work/home/feeds/2.xml"

env TAMSIK_HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
  setsid "$program" >"$work/tamsik.log" 2>&1 </dev/null &
tamsik=$!
pids+=("$tamsik")
window=$(xdotool search --sync --onlyvisible --name '^Tamsik 3.1$' | head -1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true

# Ticks (1/100 s) of user and system time of a process and all its descendants.
ticks() {
  local pid=$1 total=0 child
  total=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    total=$((total + $(ticks "$child")))
  done
  echo "$total"
}

# measure NAME X Y: clicks at X, Y in the window (none for the address box, which has the focus at
# start), lets the click's own work end, then counts.
measure() {
  local name=$1 before after
  if [ $# -eq 3 ]; then
    xdotool mousemove --window "$window" "$2" "$3" click 1
  fi
  sleep 3
  before=$(ticks "$tamsik")
  sleep "$seconds"
  after=$(ticks "$tamsik")
  awk -v n="$name" -v t=$((after - before)) -v s="$seconds" \
    'BEGIN {printf "%-22s %5.2f%% of a core (%d ticks in %d s)\n", n, t / s, t, s}'
}

sleep 2 # the start's own work
measure "address box"
# The tree takes the focus from a click in its empty part; Home is its root, two Downs the
# subscription with items, so that the list and the page have something to show.
xdotool mousemove --window "$window" 60 450 click 1 key --clearmodifiers Home Down Down
measure "tree"
measure "item list, a row" 400 108
measure "page" 500 450
