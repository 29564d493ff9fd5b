#!/usr/bin/env bash
# Synchronisation of the account's folder with a real FreshRSS server on loopback: 500
# subscriptions of 40 items each (20,000 items), 400 of them in 10 labels. Prints one line per
# measurement:
#   first       the first synchronisation of an empty data directory
#   unchanged   the one right after it, in the same process, nothing changed on the server
#   removal     (SMALL) a new process on the same data directory once the server dropped all but
#               the first SMALL subscriptions: the run that takes them out of the folder
#   unchanged   (SMALL) the one right after it, nothing changed: the requests of an unchanged run
#               with SMALL subscriptions, to set beside those with 500
#
#   bench/sync.sh [path/to/tamsik_sync_bench]
#   e.g. bench/sync.sh build/bench/tamsik_sync_bench   (a RelWithDebInfo or Release build)
# Variables: FEEDS (500), ITEMS (items a feed, 40), LABELS (10), SMALL (100; 0 leaves out the last
# two lines), CACHE_DIR (prepared servers, default ~/.cache/tamsik-sync-bench), FRESH=1 prepares the
# server again even when a prepared one is cached, KEEP=1 keeps the working directory (the server's
# log of every request, the data directory). Needs python3 and curl; freshrss.sh comes from
# $TAMSIK_TEST_SHARED/testing or ../shared/testing beside the project, and installs PHP when it is
# missing.
#
# Set-up, not timed: freshrss.sh starts a server in a temporary directory, bench/feed_server.py
# serves the feeds on loopback, and the script subscribes the server to each feed through the API
# (subscription/edit ac=subscribe, which makes FreshRSS fetch the feed at once; 500 took 35 s on a
# 15-processor machine), then checks through the API that the reading list holds FEEDS x ITEMS
# items, refreshing the server once when it does not. The user's database is then kept in
# CACHE_DIR; a later run starts a fresh server with freshrss.sh and puts the kept database in place
# of the new user's, then checks the reading list the same way.
#
# What is measured (bench/ui/SyncBench.cpp, offscreen, the main window put together as the program
# does): wall time from AccountSync::Run() to finished(true); the process's peak RSS over the run
# (its high-water mark reset when the run starts) and its RSS before ("from"); the CPU time of the
# process ("cpu", all its threads) and of the server ("php": PHP's built-in server answers every
# request in its own process, one at a time) over the run; the requests the server received
# during the run, counted from the lines of PHP's log (DIR/server.log) of requests it answered, by
# address. After each run the account's folder must hold the server's subscriptions
# and their cache files every item once, with its id, or the script fails.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
program=${1:-$root/build/bench/tamsik_sync_bench}
feeds=${FEEDS:-500}
items=${ITEMS:-40}
labels=${LABELS:-10}
small=${SMALL:-100}
cache_dir=${CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tamsik-sync-bench}
shared=${TAMSIK_TEST_SHARED:-$root/../shared}
freshrss=$shared/testing/freshrss.sh

say() { echo "sync: $*" >&2; }
fail() {
  say "$*"
  exit 1
}

for tool in python3 curl; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing"
done
[ -x "$program" ] || fail "no program at $program (cmake --build <build> --target tamsik_sync_bench)"
[ -x "$freshrss" ] || fail "no $freshrss"
for value in "$feeds" "$items" "$labels" "$small"; do
  [[ "$value" =~ ^[0-9]+$ ]] || fail "FEEDS, ITEMS, LABELS and SMALL are whole numbers"
done
((feeds >= 1 && items >= 1 && labels >= 1 && small < feeds)) || fail "needs FEEDS, ITEMS, LABELS >= 1 and SMALL < FEEDS"
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
# Everything here stays on loopback.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

work=$(mktemp -d "${TMPDIR:-/tmp}/tamsik-sync.XXXXXX")
server_dir=$work/freshrss
feed_server_pid=
cleanup() {
  [ -f "$server_dir/server.pid" ] && "$freshrss" stop "$server_dir" >/dev/null 2>&1
  [ -n "$feed_server_pid" ] && kill "$feed_server_pid" 2>/dev/null && wait "$feed_server_pid" 2>/dev/null
  if [ -n "${KEEP:-}" ]; then
    say "kept $work"
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# --- The API, with curl ---------------------------------------------------------------------------

api() { # path [curl arguments...]
  local path=$1
  shift
  curl -fsS --noproxy '*' -m 120 -H "Authorization: GoogleLogin auth=$auth" "$@" "$FRESHRSS_URL/reader/api/0/$path"
}

log_in() {
  auth=$(curl -fsS --noproxy '*' -m 60 --data-urlencode "Email=$FRESHRSS_USER" \
    --data-urlencode "Passwd=$FRESHRSS_API_PASSWORD" "$FRESHRSS_URL/accounts/ClientLogin" | sed -n 's/^Auth=//p')
  [ -n "$auth" ] || fail "the server refused the login"
  token=$(api token)
}

# The ids of the reading list, every page.
reading_list_size() {
  local total=0 continuation='' page count
  while :; do
    page=$(api "stream/items/ids?output=json&s=user/-/state/com.google/reading-list&n=10000${continuation:+&c=$continuation}")
    read -r count continuation < <(python3 -c 'import json, sys
page = json.load(sys.stdin)
print(len(page.get("itemRefs") or []), page.get("continuation") or "")' <<<"$page")
    total=$((total + count))
    [ -n "$continuation" ] || break
  done
  echo "$total"
}

subscription_count() {
  api "subscription/list?output=json" | python3 -c 'import json, sys; print(len(json.load(sys.stdin)["subscriptions"]))'
}

# Feeds 1 to FEEDS; a feed n that is a multiple of 5 has no label (FreshRSS puts it in its
# "Uncategorized"), the others are in "Étiquette 1" to "Étiquette LABELS" in turn.
label_of() {
  (($1 % 5 == 0)) || echo "Étiquette $((($1 - 1 - $1 / 5) % labels + 1))"
}

subscribe_all() {
  local port_file=$work/feed_server.port n label in_label answer started=$SECONDS
  python3 "$here/feed_server.py" --port-file "$port_file" --stats-file "$work/feed_server.stats" \
    --items "$items" >"$work/feed_server.log" 2>&1 &
  feed_server_pid=$!
  for _ in $(seq 100); do
    [ -s "$port_file" ] && break
    sleep 0.1
  done
  [ -s "$port_file" ] || fail "the feed server did not start; see $work/feed_server.log"
  local feed_port
  feed_port=$(cat "$port_file")
  say "subscribing the server to $feeds feeds of $items items from http://127.0.0.1:$feed_port/"
  for n in $(seq "$feeds"); do
    label=$(label_of "$n")
    in_label=()
    [ -z "$label" ] || in_label=(--data-urlencode "a=user/-/label/$label")
    answer=$(api subscription/edit -d "T=$token" -d ac=subscribe \
      --data-urlencode "s=feed/http://127.0.0.1:$feed_port/$n.xml" "${in_label[@]}") ||
      fail "subscribing to feed $n failed"
    [ "$answer" = OK ] || fail "subscribing to feed $n: the server said $answer"
    ((n % 50 != 0)) || say "  $n / $feeds subscribed ($((SECONDS - started)) s)"
  done
}

# --- The server -----------------------------------------------------------------------------------

expected_items=$((feeds * items))
say "starting FreshRSS in $server_dir"
"$freshrss" start "$server_dir" "$(free_port)" >"$work/freshrss.env" || fail "freshrss.sh start failed"
set -a
# shellcheck disable=SC1091
. "$work/freshrss.env"
set +a
database=$server_dir/data/users/$FRESHRSS_USER/db.sqlite
cached=$cache_dir/${feeds}x${items}-${labels}labels-v2/db.sqlite
log_in

prepared=
if [ -z "${FRESH:-}" ] && [ -f "$cached" ]; then
  say "using the server prepared in $cached"
  # No request is in flight: the next one opens the database put in place.
  cp "$cached" "$database.tmp" && mv "$database.tmp" "$database"
  rm -f "$database-wal" "$database-shm"
  log_in
  size=$(reading_list_size)
  subscribed=$(subscription_count)
  if ((size == expected_items && subscribed == feeds)); then
    prepared=1
  else
    fail "the cached server holds $subscribed subscriptions and $size items, not $feeds and $expected_items; FRESH=1 prepares it again"
  fi
fi
if [ -z "$prepared" ]; then
  subscribe_all
  size=$(reading_list_size)
  if ((size != expected_items)); then
    say "the reading list holds $size items of $expected_items; refreshing every feed"
    "$freshrss" refresh "$server_dir" >&2
    size=$(reading_list_size)
  fi
  subscribed=$(subscription_count)
  ((size == expected_items && subscribed == feeds)) ||
    fail "the server holds $subscribed subscriptions and $size items, not $feeds and $expected_items"
  kill "$feed_server_pid" 2>/dev/null
  wait "$feed_server_pid" 2>/dev/null || true
  feed_server_pid=
  mkdir -p "$(dirname "$cached")"
  cp "$database" "$cached.tmp" && mv "$cached.tmp" "$cached"
  say "set up in $SECONDS s; the database is kept in $cached"
fi
say "the server lists $subscribed subscriptions and $size items in its reading list"

# --- The runs -------------------------------------------------------------------------------------

home=$work/home
mkdir -p "$home/feeds"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<favoris/>\n' >"$home/feeds.xml"
results=$work/results
say "synchronising an empty data directory, then again"
"$program" "$home" "$server_dir/server.log" "$feeds" "$expected_items" first unchanged \
  >"$results" 2>"$work/sync_bench.log" || {
  tail -5 "$work/sync_bench.log" >&2
  fail "tamsik_sync_bench failed; its output is in $work/sync_bench.log (KEEP=1 keeps it)"
}

if ((small > 0)); then
  say "unsubscribing the server from feeds $((small + 1)) to $feeds"
  dropped=0
  for id in $(api "subscription/list?output=json" | python3 -c 'import json, sys
for subscription in json.load(sys.stdin)["subscriptions"]:
    number = subscription["url"].rsplit("/", 1)[-1].removesuffix(".xml")
    if int(number) > int(sys.argv[1]):
        print(subscription["id"])' "$small"); do
    answer=$(api subscription/edit -d "T=$token" -d ac=unsubscribe --data-urlencode "s=$id") ||
      fail "unsubscribing from $id failed"
    [ "$answer" = OK ] || fail "unsubscribing from $id: the server said $answer"
    dropped=$((dropped + 1))
    ((dropped % 100 != 0)) || say "  $dropped / $((feeds - small))"
  done
  size=$(reading_list_size)
  ((size == small * items)) || fail "after unsubscribing the reading list holds $size items, not $((small * items))"
  say "synchronising with $small subscriptions, then again"
  "$program" "$home" "$server_dir/server.log" "$small" "$((small * items))" removal unchanged \
    >>"$results" 2>>"$work/sync_bench.log" || {
    tail -5 "$work/sync_bench.log" >&2
    fail "tamsik_sync_bench failed; its output is in $work/sync_bench.log (KEEP=1 keeps it)"
  }
fi

# --- The table ------------------------------------------------------------------------------------

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$(dirname "$program")/../CMakeCache.txt" 2>/dev/null || true)
echo
echo "$(nproc) processors ($(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)), build ${build_type:-unknown}," \
  "$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), FreshRSS $FRESHRSS_URL"
printf '%-10s %6s %7s %7s %7s %7s %8s %8s %8s  %s\n' pass subscr items "wall s" "cpu s" "php s" "peak MiB" \
  "from MiB" requests "requests by address"
while IFS=$'\t' read -r pass wall cpu server_cpu peak before requests subscriptions cached by_address; do
  printf '%-10s %6d %7d %7.2f %7.2f %7.2f %8.1f %8.1f %8d  %s\n' "$pass" "$subscriptions" "$cached" "$wall" \
    "$cpu" "$server_cpu" \
    "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$(awk -v k="$before" 'BEGIN { print k / 1024 }')" \
    "$requests" "$by_address"
done <"$results"
