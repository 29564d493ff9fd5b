#!/usr/bin/env bash
# The real program on a real X display with a window manager and a notification area: the window
# goes to the tray when minimised, comes back on a double-click of the tray icon, and "&Quitter"
# in the tray menu ends the program after it saved its settings.
#
# Usage: tray_roundtrip.sh PATH_TO_TAMSIK
# Exit status: 0 passed, 1 failed, 77 skipped (a tool is missing: see scripts/install-deps.sh, or
# the display, window manager or tray host could not be brought up, before the program starts).
# KEEP_E2E=1 keeps the working directory with the logs of every process for a look afterwards.
set -uo pipefail

readonly skipped=77
readonly program=${1:?usage: $0 PATH_TO_TAMSIK}

for tool in Xvfb openbox trayer xdotool xprop xwininfo setsid; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit "$skipped"
  fi
done
[ -x "$program" ] || { echo "FAIL: $program is not an executable"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tamsik-e2e.XXXXXX")
started=()    # process ids of everything this script started, newest last
tamsik_pid=""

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
    if [ -n "${main_window:-}" ]; then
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

map_state() { xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: //p'; }
is_viewable() { [ "$(map_state "$1")" = "IsViewable" ]; }
# Hidden to the tray: unmapped and withdrawn, not merely iconified by the window manager.
is_hidden() {
  [ "$(map_state "$1")" = "IsUnMapped" ] && ! xprop -id "$1" WM_STATE 2>/dev/null | grep -q "Iconic\|Normal"
}
is_normal() { is_viewable "$1" && xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: Normal"; }
is_ended() { ! is_running "$tamsik_pid"; }

# The program's mapped windows other than the main window whose height lies in a range: the
# tray icon (at most the panel's height) or an open menu (two items and a separator; taller than
# a tooltip).
program_windows_between() {
  local lowest=$1 highest=$2 id height
  for id in $(xdotool search --onlyvisible --classname '^tamsik$' 2>/dev/null); do
    [ "$id" = "$main_window" ] && continue
    height=$(xwininfo -id "$id" 2>/dev/null | sed -n 's/^ *Height: //p')
    if [ -n "$height" ] && ((height >= lowest && height <= highest)); then
      echo "$id"
    fi
  done
}
find_tray_icon() { tray_icon=$(program_windows_between 8 32 | head -1); [ -n "$tray_icon" ]; }
menu_is_open() { program_windows_between 36 400 | grep -vxq "$tray_icon"; }

click_tray_icon() {
  local geometry width height
  geometry=$(xwininfo -id "$tray_icon")
  width=$(sed -n 's/^ *Width: //p' <<<"$geometry")
  height=$(sed -n 's/^ *Height: //p' <<<"$geometry")
  xdotool mousemove --sync --window "$tray_icon" $((width / 2)) $((height / 2)) click "$@"
}

# A display of our own, on a number the X server picks and writes to its descriptor 3 once it
# accepts connections: a number chosen here could still be held by a server that is ending.
start_display() {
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
}
start_display

# A window manager iconifies on request; the tray host provides the notification area.
start openbox.log openbox --sm-disable
# Until the window manager sets it, xprop says "no such atom on any window": match the value.
poll_until 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id #"' ||
  skip_environment "the window manager did not start"
start trayer.log trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel \
  --height 32 --transparent false --SetDockType true
poll_until 20 xdotool search --onlyvisible --name '^panel$' || skip_environment "the tray host showed no panel"

# The program on a fresh data directory, away from the desktop session's bus so that it docks
# into this display's tray rather than into a status-notifier host elsewhere.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
start tamsik.log env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb TAMSIK_HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$program"
tamsik_pid=$last_pid

wait_until 60 "the main window \"Tamsik 3.1\" did not appear" \
  sh -c 'xdotool search --onlyvisible --name "^Tamsik 3.1\$" | grep -q .'
main_window=$(xdotool search --onlyvisible --name '^Tamsik 3.1$' | head -1)
wait_until 20 "no tray icon was docked into the notification area" find_tray_icon
echo "main window $main_window, tray icon $tray_icon on $DISPLAY"

xdotool windowminimize "$main_window"
wait_until 20 "minimising did not hide the window to the tray" is_hidden "$main_window"
is_running "$tamsik_pid" || fail "minimising ended the program"

# The X server stamps each click with its own time, and the program takes two clicks within
# 400 ms for a double-click. Sent with no pause, the second click of the pair often never reached
# the program, so they go out 150 ms apart, a person's pace, with room for a loaded machine to
# stretch the pause.
click_tray_icon --repeat 2 --delay 150 1
wait_until 20 "a double-click on the tray icon did not bring the window back" is_normal "$main_window"

[ ! -f "$work/home/params.xml" ] || ! grep -q "<start" "$work/home/params.xml" ||
  fail "params.xml held a start element before the program was quit"

# Up from no selection selects the last item, "&Quitter".
click_tray_icon 3
wait_until 20 "a right click on the tray icon did not open its menu" menu_is_open
xdotool key --clearmodifiers Up Return
wait_until 30 "\"&Quitter\" in the tray menu did not end the program" is_ended
wait "$tamsik_pid"
status=$?
((status == 0)) || fail "the program ended with status $status"

grep -q "<start " "$work/home/params.xml" 2>/dev/null || fail "params.xml was not written with a start element"
echo "PASS: minimised to the tray, restored by a double-click, quit from the tray menu"
exit 0
