#!/usr/bin/env bash
# What a person meets on a real X display, checked through the window system and the screen: the
# main window's exact title, a window stored off the screens brought back onto one, a menu
# shortcut from the address box, the open-file picture on screen and opening its dialog, the
# shortcut that marks the subscription chosen read, and the delete question answered with its
# French buttons.
#
# Usage: what_a_person_sees.sh PATH_TO_TAMSIK (exit status: see x_desktop.sh)
set -uo pipefail

readonly program=${1:?usage: $0 PATH_TO_TAMSIK}
readonly here=$(dirname "$0")
# shellcheck source=x_desktop.sh
source "$here/x_desktop.sh" import python3

# Stored far beyond the 1280 x 1024 screen, as after a monitor was removed; one subscription and
# its cache file.
cp "$here/fixtures/params_off_screen.xml" "$data_directory/params.xml"
cp "$here/fixtures/feeds_one_subscription.xml" "$data_directory/feeds.xml"
mkdir -p "$data_directory/feeds"
cp "$here/fixtures/cache_one_item.xml" "$data_directory/feeds/1.xml"

start_desktop
start_tamsik
xdotool windowactivate --sync "$main_window" >/dev/null 2>&1

# --- The checks, each run in turn ---------------------------------------------------------------

the_main_window_has_its_own_title_alone() {
  local title
  title=$(window_title "$main_window")
  [ "$title" = "Tamsik 3.1" ] || fail "the window system shows the title \"$title\""
}

a_window_stored_off_the_screen_comes_back() {
  local geometry x y
  geometry=$(xwininfo -id "$main_window")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$geometry")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$geometry")
  ((x >= 0 && x <= 1280 - 100 && y >= 0 && y <= 1024 - 30)) || fail "the window is at $x, $y"
}

# Opens a window by "$@", checks that one titled $1 shows, and closes it with Escape.
opens_the_window_titled() {
  local title=$1 shown
  shift
  "$@"
  wait_until 10 "\"$title\" did not open" program_window_titled "$title"
  shown=$(program_window_titled "$title")
  [ "$(window_title "$shown")" = "$title" ] || fail "\"$title\" is shown as \"$(window_title "$shown")\""
  xdotool windowactivate --sync "$shown" key --clearmodifiers Escape >/dev/null 2>&1
  wait_until 10 "Escape did not close \"$title\"" sh -c "! xdotool search --onlyvisible --name '^$title\$' | grep -q ."
  xdotool windowactivate --sync "$main_window" >/dev/null 2>&1
}

ctrl_e_works_from_the_address_box() {
  # The address box has the focus at start.
  opens_the_window_titled "Exporter mes flux RSS" xdotool key --clearmodifiers ctrl+e
}

# Where the open-file picture shows: the middle of the folder's yellow in the window's bands.
open_file_picture_centre() {
  import -window "$main_window" -depth 8 ppm:- 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
fields, start = [], 0
while len(fields) < 4:
    while data[start:start + 1].isspace():
        start += 1
    end = start
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(int(data[start:end]) if fields else data[start:end])
    start = end
width, height = fields[1], fields[2]
pixels = data[start + 1:]
points = [(x, y) for y in range(min(height, 90)) for x in range(width // 2, width)
          if abs(pixels[3 * (y * width + x)] - 244) < 16 and abs(pixels[3 * (y * width + x) + 1] - 197) < 16
          and pixels[3 * (y * width + x) + 2] < 110]
if len(points) < 20:
    sys.exit(1)
print(sum(x for x, _ in points) // len(points), sum(y for _, y in points) // len(points))
'
}

the_open_file_picture_shows_and_opens_its_dialog() {
  local centre
  centre=$(open_file_picture_centre) || fail "the open-file picture does not show beside the address box"
  # shellcheck disable=SC2086
  opens_the_window_titled "Ouvrir un fichier RSS" xdotool mousemove --sync --window "$main_window" $centre click 1
}

subscribed() { grep -q 'name="Gardé"' "$data_directory/feeds.xml"; }

# Selects the subscription with the keyboard: the tree takes the focus from a click in its empty
# part, Home is its root and Down the one subscription below it.
select_the_subscription() {
  local height
  height=$(xwininfo -id "$main_window" | sed -n 's/^ *Height: //p')
  xdotool mousemove --sync --window "$main_window" 60 $((height - 60)) click 1 key --clearmodifiers Home Down
}

every_item_read() { grep -q 'tamsik:read="1"' "$data_directory/feeds/1.xml"; }

ctrl_shift_r_marks_the_subscription_read() {
  every_item_read && fail "the fixture's item is read already"
  select_the_subscription
  xdotool key --clearmodifiers ctrl+shift+r
  wait_until 10 "Ctrl+Maj+R left the item unread in its cache file" every_item_read
}

the_delete_question_answers_in_french() {
  local question
  select_the_subscription
  xdotool key --clearmodifiers Delete
  wait_until 10 "Delete on the tree asked nothing" program_window_titled "Supprimer abonnement"
  # Non is the default: Enter keeps the subscription.
  xdotool key --clearmodifiers Return
  wait_until 10 "Enter did not close the question" sh -c "! xdotool search --onlyvisible --name '^Supprimer abonnement\$' | grep -q ."
  subscribed || fail "Enter on the question deleted the subscription"

  select_the_subscription
  xdotool key --clearmodifiers Delete
  wait_until 10 "Delete on the tree asked nothing the second time" program_window_titled "Supprimer abonnement"
  question=$(program_window_titled "Supprimer abonnement")
  # "&Oui": the box's buttons are French, so Alt+O answers yes.
  xdotool windowactivate --sync "$question" key --clearmodifiers alt+o >/dev/null 2>&1
  wait_until 10 "Alt+O (\"&Oui\") did not answer the question" sh -c '! grep -q "name=\"Gardé\"" "$0"' \
    "$data_directory/feeds.xml"
}

for check in the_main_window_has_its_own_title_alone a_window_stored_off_the_screen_comes_back \
  ctrl_e_works_from_the_address_box the_open_file_picture_shows_and_opens_its_dialog \
  ctrl_shift_r_marks_the_subscription_read the_delete_question_answers_in_french; do
  "$check"
  echo "ok: ${check//_/ }"
done

xdotool windowactivate --sync "$main_window" key --clearmodifiers ctrl+q >/dev/null 2>&1
wait_until 30 "Ctrl+Q did not end the program" sh -c "! ps -o stat= -p $tamsik_pid | grep -qv '^Z'"
wait "$tamsik_pid"
status=$?
((status == 0)) || fail "the program ended with status $status"
grep -q '<screencoord x="4000"' "$data_directory/params.xml" && fail "the window's place off the screen was saved again"
echo "PASS: what a person sees"
exit 0
