#!/usr/bin/env bash
# The real program on a real X display with a window manager and a notification area: the window
# goes to the tray when minimised, comes back on a double-click of the tray icon, and "&Quitter"
# in the tray menu ends the program after it saved its settings.
#
# Usage: tray_roundtrip.sh PATH_TO_TAMSIK (exit status: see x_desktop.sh)
set -uo pipefail

readonly program=${1:?usage: $0 PATH_TO_TAMSIK}
# shellcheck source=x_desktop.sh
source "$(dirname "$0")/x_desktop.sh"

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

start_desktop
start_tamsik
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
