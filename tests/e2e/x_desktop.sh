# shellcheck shell=bash
# What the end-to-end tests share: a desktop of their own (an Xvfb display, a window manager and a
# notification area), the program started on a fresh data directory, and the waits and messages
# of a test. Sourced by each test after `set -uo pipefail`, with `program` set.
#
# Exit status of a test: 0 passed, 1 failed, 77 skipped (a tool is missing: see
# scripts/install-deps.sh, or the display, window manager or tray host could not be brought up,
# before the program starts). KEEP_E2E=1 keeps the working directory with every process's log.

readonly skipped=77

for tool in Xvfb openbox trayer xdotool xprop xwininfo setsid "$@"; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit "$skipped"
  fi
done
[ -x "$program" ] || { echo "FAIL: $program is not an executable"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tamsik-e2e.XXXXXX")
started=()    # process ids of everything the test started, newest last
tamsik_pid=""
main_window=""

# Running, as opposed to ended: a child that ended stays a zombie until it is waited for.
is_running() { ps -o stat= -p "$1" 2>/dev/null | grep -qv '^Z'; }

stop_everything() {
  local index
  for ((index = ${#started[@]} - 1; index >= 0; index--)); do
    # Each was started in a process group of its own, so its helpers go with it.
    kill -TERM -- "-${started[index]}" 2>/dev/null
  done
  for ((index = ${#started[@]} - 1; index >= 0; index--)); do
    for _ in $(seq 20); do
      is_running "${started[index]}" || break
      sleep 0.1
    done
    kill -KILL -- "-${started[index]}" 2>/dev/null
  done
  [ -n "${KEEP_E2E:-}" ] || rm -rf "$work"
}
trap stop_everything EXIT

# Runs "$@" in a process group of its own and records it; the id is left in $last_pid.
start() {
  local log=$1
  shift
  setsid "$@" >"$work/$log" 2>&1 </dev/null &
  last_pid=$!
  started+=("$last_pid")
}

fail() {
  echo "FAIL: $*"
  if [ -n "${DISPLAY:-}" ]; then
    echo "--- windows"
    xwininfo -root -tree 2>/dev/null | grep -v "has no name" | head -40
    if [ -n "$main_window" ]; then
      echo "--- main window"
      xwininfo -id "$main_window" 2>/dev/null | grep "Map State"
      xprop -id "$main_window" WM_STATE _NET_WM_STATE 2>/dev/null
    fi
  fi
  local log
  for log in xvfb openbox trayer; do
    [ -s "$work/$log.log" ] && { echo "--- $log.log (end)"; tail -5 "$work/$log.log"; }
  done
  if [ -f "$work/tamsik.log" ]; then
    echo "--- tamsik.log (end)"
    tail -20 "$work/tamsik.log"
  fi
  exit 1
}

# The machine could not give the test its desktop: that says nothing about the program.
skip_environment() {
  echo "SKIP: $*"
  exit "$skipped"
}

# poll_until SECONDS COMMAND...: polls COMMAND every 0.1 s; fails when it never succeeded.
poll_until() {
  local tries=$(($1 * 10))
  shift
  while ((tries-- > 0)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# wait_until SECONDS DESCRIPTION COMMAND...: polls COMMAND until it succeeds, else the test fails.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  poll_until "$seconds" "$@" || fail "$what (after ${seconds} s)"
}

# A display of our own, on a number the X server picks and writes to its descriptor 3 once it
# accepts connections: a number chosen here could still be held by a server that is ending.
start_desktop() {
  local number=""
  setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 \
    </dev/null &
  started+=("$!")
  for _ in $(seq 100); do
    number=$(cat "$work/display" 2>/dev/null)
    [ -n "$number" ] && break
    is_running "${started[-1]}" || break
    sleep 0.1
  done
  [ -n "$number" ] || skip_environment "no X server could be started"
  export DISPLAY=":$number"

  # A window manager frames, focuses and iconifies; the tray host provides the notification area.
  start openbox.log openbox --sm-disable
  # Until the window manager sets it, xprop says "no such atom on any window": match the value.
  poll_until 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id #"' ||
    skip_environment "the window manager did not start"
  start trayer.log trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel \
    --height 32 --transparent false --SetDockType true
  poll_until 20 xdotool search --onlyvisible --name '^panel$' || skip_environment "the tray host showed no panel"
}

# The data directory the program starts on; a test may put files there before start_tamsik.
data_directory="$work/home"
mkdir -p "$data_directory" "$work/runtime"
chmod 700 "$work/runtime"

# The program on the data directory, away from the desktop session's bus so that it docks into
# this display's tray rather than into a status-notifier host elsewhere. Waits for its main
# window, left in $main_window.
start_tamsik() {
  start tamsik.log env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb TAMSIK_HOME="$data_directory" \
    XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$program"
  tamsik_pid=$last_pid
  wait_until 60 "the main window \"Tamsik 3.1\" did not appear" \
    sh -c 'xdotool search --onlyvisible --name "^Tamsik 3.1\$" | grep -q .'
  main_window=$(xdotool search --onlyvisible --name '^Tamsik 3.1$' | head -1)
}

# The title the window system shows for a window (what the window manager draws in its frame).
window_title() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

# The program's visible window with exactly this title, if any.
program_window_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
