#!/usr/bin/env bash
# A synchronisation account as a person sets it up and lives with it on a real X display, against a
# real FreshRSS server on loopback (../shared/testing/freshrss.sh from the project's root, or under
# $TAMSIK_TEST_SHARED/testing): the account typed into "Outils > Compte de synchronisation…", the
# server's subscriptions in the account's folder, the folder marked read with Ctrl+Maj+R reaching
# the server, then the program closed, the server changed (an item marked unread, a new item), the
# program started again and both sides in agreement. Without the script the test is skipped, and
# fails under CI, which has it.
#
# Usage: sync_on_screen.sh PATH_TO_TAMSIK (exit status: see x_desktop.sh)
set -uo pipefail

readonly program=${1:?usage: $0 PATH_TO_TAMSIK}
readonly here=$(dirname "$0")
# shellcheck source=x_desktop.sh
source "$here/x_desktop.sh" python3 curl

freshrss=${TAMSIK_TEST_SHARED:-$here/../../../shared}/testing/freshrss.sh
if [ ! -f "$freshrss" ]; then
  [ -n "${CI:-}" ] && fail "the shared test script $freshrss is missing"
  skip_environment "the shared test script freshrss.sh is missing (../shared/testing beside the project)"
fi

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Two feeds on a loopback web server: "Une" with $1 items, "Deux" with two.
write_feeds() {
  local count=$1 item
  mkdir -p "$work/site"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Une</title><link>http://127.0.0.1/</link>'
    for ((item = count; item >= 1; item--)); do
      echo "<item><title>Une $item</title><guid isPermaLink=\"false\">une-$item</guid><description>Texte $item</description></item>"
    done
    echo '</channel></rss>'
  } >"$work/site/une.xml"
  printf '%s' '<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>Deux</title>' \
    '<link>http://127.0.0.1/</link><item><title>Deux 1</title><guid isPermaLink="false">deux-1</guid></item>' \
    '<item><title>Deux 2</title><guid isPermaLink="false">deux-2</guid></item></channel></rss>' >"$work/site/deux.xml"
}

write_feeds 3
site_port=$(free_port)
start site.log python3 -m http.server --bind 127.0.0.1 --directory "$work/site" "$site_port"
wait_until 20 "the loopback web server did not start" curl -fs "http://127.0.0.1:$site_port/une.xml"

bash "$freshrss" start "$work/freshrss" "$(free_port)" >"$work/freshrss.env" 2>"$work/freshrss.log" ||
  fail "FreshRSS did not start: $(tail -3 "$work/freshrss.log")"
trap 'bash "$freshrss" stop "$work/freshrss" >/dev/null 2>&1; stop_everything' EXIT
# shellcheck disable=SC1091
source "$work/freshrss.env"

api() { curl -fs -H "Authorization: GoogleLogin auth=$auth" "$@"; }
auth=$(curl -fs -d "Email=$FRESHRSS_USER&Passwd=$FRESHRSS_API_PASSWORD" "$FRESHRSS_URL/accounts/ClientLogin" |
  sed -n 's/^Auth=//p')
[ -n "$auth" ] || fail "FreshRSS refused its own login"
token=$(api "$FRESHRSS_URL/reader/api/0/token")
for feed in une deux; do
  api -d "T=$token" -d ac=subscribe -d "s=feed/http://127.0.0.1:$site_port/$feed.xml" -d "a=user/-/label/Actualités" \
    "$FRESHRSS_URL/reader/api/0/subscription/edit" >/dev/null || fail "FreshRSS did not subscribe to $feed"
done

# The server's count of unread items in all.
server_unread() {
  api "$FRESHRSS_URL/reader/api/0/unread-count?output=json" |
    python3 -c 'import json, sys; print(next(c["count"] for c in json.load(sys.stdin)["unreadcounts"] if c["id"].endswith("/reading-list")))'
}

# Items and read items of the account's cache files together: "items read".
local_marks() {
  python3 - "$data_directory" <<'PY'
import sys, xml.etree.ElementTree as tree
home = sys.argv[1]
items = read = 0
for feed in tree.parse(home + "/feeds.xml").iter():
    if "streamid" in feed.attrib:
        for item in tree.parse(home + "/feeds/" + feed.attrib["key"] + ".xml").iter("item"):
            items += 1
            read += any(name.endswith("}read") and value == "1" for name, value in item.attrib.items())
print(items, read)
PY
}

start_desktop
start_tamsik
xdotool windowactivate --sync "$main_window" >/dev/null 2>&1

# A drop-down menu of the program shows.
a_menu_is_open() {
  local id
  for id in $(xdotool search --onlyvisible --class '^tamsik$' 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DROPDOWN_MENU && return 0
  done
  return 1
}

# --- The checks, each run in turn ---------------------------------------------------------------

the_account_is_set_up_from_the_tools_menu() {
  local dialog
  # "&Outils", its first entry "Tout mettre à jour", then "Compte de synchronisation…".
  xdotool key --clearmodifiers alt+o
  wait_until 10 "Alt+O did not open the \"Outils\" menu" a_menu_is_open
  xdotool key --clearmodifiers Down Return
  wait_until 10 "\"Compte de synchronisation\" did not open" program_window_titled "Compte de synchronisation"
  dialog=$(program_window_titled "Compte de synchronisation")
  xdotool windowactivate --sync "$dialog" type --delay 20 "$FRESHRSS_URL"
  xdotool key --clearmodifiers Tab type --delay 20 "$FRESHRSS_USER"
  xdotool key --clearmodifiers Tab type --delay 20 "$FRESHRSS_API_PASSWORD"
  xdotool key --clearmodifiers Return
  wait_until 10 "OK did not close the dialog" sh -c "! xdotool search --onlyvisible --name '^Compte de synchronisation\$' | grep -q ."
  wait_until 60 "the account's folder did not fill with the server's two subscriptions" \
    sh -c '[ "$(grep -o "streamid=" "$0" | wc -l)" -eq 2 ]' "$data_directory/feeds.xml"
  grep -q '<syncdir name="127.0.0.1"' "$data_directory/feeds.xml" || fail "the account's folder is not named for the host"
  wait_until 30 "the cache files did not get the server's five unread items" bash -c '[ "$(local_marks)" = "5 0" ]'
}

ctrl_shift_r_on_the_account_folder_reaches_the_server() {
  [ "$(server_unread)" = 5 ] || fail "the server has $(server_unread) unread items before"
  # The tree takes the focus from a click in its empty part; Home is the root, Down the account's folder.
  local height
  height=$(xwininfo -id "$main_window" | sed -n 's/^ *Height: //p')
  xdotool mousemove --sync --window "$main_window" 60 $((height - 60)) click 1 key --clearmodifiers Home Down
  xdotool key --clearmodifiers ctrl+shift+r
  wait_until 10 "Ctrl+Maj+R left items unread in the account's cache files" bash -c '[ "$(local_marks)" = "5 5" ]'
  wait_until 30 "the server still has unread items" bash -c '[ "$(server_unread)" = 0 ]'
}

both_sides_agree_after_a_restart() {
  xdotool windowactivate --sync "$main_window" key --clearmodifiers ctrl+q >/dev/null 2>&1
  wait_until 30 "Ctrl+Q did not end the program" sh -c "! ps -o stat= -p $tamsik_pid | grep -qv '^Z'"

  # On the server, meanwhile: one item unread again, and a new item in "Une".
  local id
  id=$(api "$FRESHRSS_URL/reader/api/0/stream/items/ids?output=json&n=1&s=user/-/state/com.google/reading-list" |
    python3 -c 'import json, sys; print(json.load(sys.stdin)["itemRefs"][0]["id"])')
  api -d "T=$token" -d "i=$id" -d "r=user/-/state/com.google/read" "$FRESHRSS_URL/reader/api/0/edit-tag" >/dev/null ||
    fail "FreshRSS did not mark an item unread"
  write_feeds 4
  # FreshRSS fetches again only feeds it fetched more than a second ago.
  wait_until 20 "FreshRSS did not fetch the new item" bash -c \
    'bash "$0" refresh "$1" >/dev/null 2>&1; [ "$(server_unread)" = 2 ]' "$freshrss" "$work/freshrss"

  start_tamsik
  wait_until 60 "after the restart the cache files do not hold six items, two unread" bash -c '[ "$(local_marks)" = "6 4" ]'
  [ "$(server_unread)" = 2 ] || fail "the server has $(server_unread) unread items after the restart"
}

export -f local_marks server_unread api
export data_directory FRESHRSS_URL auth
for check in the_account_is_set_up_from_the_tools_menu ctrl_shift_r_on_the_account_folder_reaches_the_server \
  both_sides_agree_after_a_restart; do
  "$check"
  echo "ok: ${check//_/ }"
done

xdotool windowactivate --sync "$main_window" key --clearmodifiers ctrl+q >/dev/null 2>&1
wait_until 30 "Ctrl+Q did not end the program" sh -c "! ps -o stat= -p $tamsik_pid | grep -qv '^Z'"
echo "PASS: a synchronisation account on screen"
exit 0
