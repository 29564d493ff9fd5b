#!/usr/bin/env bash
# "Tout mettre à jour" of the real program on a real X display (Xvfb, openbox, trayer), against a
# loopback feed server (bench/feed_server.py): for each number of subscriptions, with the window
# shown and hidden in the tray, a first pass (no cache file: every feed downloaded whole, 50
# items each) and an unchanged pass (the program started again on the same data directory sends
# the validators feeds.xml kept; the server answers 304 to each request that carries them).
#
#   bench/update_all.sh [path/to/tamsik] [subscription counts] [runs]
#   e.g. bench/update_all.sh build/release/src/tamsik "200 1000" 2
# Variables: COUNTS, RUNS, MODES ("shown hidden"), QUIET (seconds, 2), GAP (seconds, 5); KEEP=1
# keeps the working directory (each pass's CPU samples, the server's log of every request);
# PROFILE=1 adds one profiled first pass (see below).
# Needs Xvfb, openbox, trayer, xdotool, setsid and python3 (Debian: xvfb openbox trayer xdotool).
#
# What is measured. The program starts with params.xml's <start update="1"/>, which runs "Tout
# mettre à jour" one second after start. The script samples, every 50 ms, the CPU time (utime +
# stime, and that of reaped children) of the program and of every process below it (the
# QtWebEngineProcess processes) from /proc.
#   - The program is busy at a sample when its CPU time rose over the last 0.5 s (10 samples) by
#     more than 10 % of one core's time (50 ms, five clock ticks). Idle, it stays far below that
#     (the idle rate, over the quiet tail, is printed: with the window shown it is about 2 % of
#     a core). Half a second, not one sample: the CPU time counts in clock ticks of 10 ms, and
#     idle ticks that fall together in one sample would pass for work. The last instant the
#     program was busy is the last sample, in the last busy half-second, at which its CPU time
#     rose.
#   - The walk of the tree is over once the server answered all N requests, or when no request
#     came for GAP seconds (5) after the first: the program drops the update of a subscription
#     whose turn comes while a feed file is being parsed (the site pictures parse the cache
#     files from ten seconds after start), so a pass can end with fewer than N requests; the
#     line then says how many were skipped. The run is over once the walk is over and no
#     sample was busy for QUIET seconds. Its end is the later of the last answer and the last
#     busy sample.
#   - Wall time: from the first request the server received to that end. CPU: the CPU time of
#     the process tree over the same span (from the last sample before the first request to the
#     first sample at or after the end); ms a feed is that divided by N. "before" is the CPU time
#     the start-up took until the first request, not included in the figures.
#   - Requests are the feed requests. Ten seconds after its start the program also looks for each
#     subscription's site picture from the channel's link, which the server answers 404: those
#     are counted apart ("other requests") and their CPU time is part of the figures, as it is
#     part of a real start with an update.
#   - Between passes the program ends on SIGTERM, which saves feeds.xml with each subscription's
#     etag and lastmodified; the script checks they are there before the unchanged pass.
#
# Profile (PROFILE=1): one more first pass with the window shown for the first count, under
# `perf record -g -p <the program and its processes>` from the first request to the end of the
# pass. Its figures are printed but left out of the table, and the reports go to $PROFILE_DIR
# (default ./update_all_profile). With 0 runs it is all that runs:
#   PROFILE=1 bench/update_all.sh build/release/src/tamsik 200 0
#   perf report -i perf.data --no-children --sort dso,sym --stdio -g none   (top entries)
#   perf report -i perf.data --no-children --sort comm --stdio -g none      (split by thread)
#   perf report -i perf.data --no-children --sort comm,dso --stdio -g none  (threads and libraries)
set -uo pipefail

program=${1:-build/release/src/tamsik}
counts=${2:-${COUNTS:-200 1000}}
runs=${3:-${RUNS:-1}}
modes=${MODES:-shown hidden}
quiet_seconds=${QUIET:-2}
gap_seconds=${GAP:-5}
profile_dir=${PROFILE_DIR:-$PWD/update_all_profile}
readonly sample_seconds=0.05
readonly window_samples=10 # the busy rule's half-second
here=$(cd "$(dirname "$0")" && pwd)

missing=()
for tool in Xvfb openbox trayer xdotool xprop setsid python3; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
[ -z "${PROFILE:-}" ] || command -v perf >/dev/null 2>&1 || missing+=("perf (Debian: linux-perf)")
if ((${#missing[@]} > 0)); then
  echo "update_all: missing: ${missing[*]}" >&2
  exit 2
fi
[ -x "$program" ] || { echo "update_all: no program at $program" >&2; exit 2; }
for count in $counts; do
  if ! [[ "$count" =~ ^[0-9]+$ ]] || ((count < 1 || count > 30000)); then
    echo "update_all: $count: the number of subscriptions goes from 1 to 30000" >&2
    exit 2
  fi
done
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
[ -n "${EPOCHREALTIME:-}" ] || { echo "update_all: needs bash 5 (EPOCHREALTIME)" >&2; exit 2; }
clock_ticks=$(getconf CLK_TCK)

work=$(mktemp -d "${TMPDIR:-/tmp}/tamsik-update-all.XXXXXX")
started=() # process ids of everything started, each the leader of its own process group

is_running() { ps -o stat= -p "$1" 2>/dev/null | grep -qv '^Z'; }

stop_group() {
  local pid=$1
  kill -TERM -- "-$pid" 2>/dev/null
  for _ in $(seq 30); do
    is_running "$pid" || break
    sleep 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

cleanup() {
  local index
  [ -n "${perf_pid:-}" ] && kill -INT "$perf_pid" 2>/dev/null && wait "$perf_pid" 2>/dev/null
  for ((index = ${#started[@]} - 1; index >= 0; index--)); do
    stop_group "${started[index]}"
  done
  if [ -n "${KEEP:-}" ]; then
    echo "update_all: kept $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Runs "$@" in a process group of its own; the id is left in $last_pid.
start() {
  local log=$1
  shift
  setsid "$@" >"$work/$log" 2>&1 </dev/null &
  last_pid=$!
  started+=("$last_pid")
}

forget() {
  local kept=() pid
  for pid in "${started[@]}"; do
    [ "$pid" = "$1" ] || kept+=("$pid")
  done
  started=("${kept[@]}")
}

poll_until() {
  local tries=$(($1 * 10))
  shift
  while ((tries-- > 0)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# --- The desktop and the feed server ------------------------------------------------------------

setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
started+=("$!")
for _ in $(seq 100); do
  display_number=$(cat "$work/display" 2>/dev/null)
  [ -n "$display_number" ] && break
  sleep 0.1
done
[ -n "$display_number" ] || { echo "update_all: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
start openbox.log openbox --sm-disable
poll_until 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id #"' ||
  { echo "update_all: openbox did not start" >&2; exit 1; }
start trayer.log trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel \
  --height 32 --transparent false --SetDockType true
poll_until 20 xdotool search --onlyvisible --name '^panel$' ||
  { echo "update_all: trayer showed no panel" >&2; exit 1; }

stats_file="$work/server.stats"
start server.log python3 "$here/feed_server.py" --port-file "$work/server.port" --stats-file "$stats_file" --items 50 \
  --log "$work/requests.log"
poll_until 20 test -s "$work/server.port" || { echo "update_all: the feed server did not start" >&2; exit 1; }
port=$(cat "$work/server.port")

# GET /_reset over bash's own socket: a new pass starts counting from zero.
reset_server() {
  local fd
  exec {fd}<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'GET /_reset HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&"$fd"
  cat <&"$fd" >/dev/null
  exec {fd}<&-
}

# requests full not_modified most_open first last other
read_stats() {
  read -r stat_requests stat_full stat_not_modified stat_most_open stat_first stat_last stat_other <"$stats_file"
}

# --- The process tree's CPU time -----------------------------------------------------------------

# Clock ticks of $1 and every process below it, reaped children included; left in $tree_ticks,
# and the processes, comma-separated, in $tree_pids.
tree_ticks_of() {
  local queue=("$1") pid line fields child task children
  tree_ticks=0
  tree_pids=
  while ((${#queue[@]} > 0)); do
    pid=${queue[0]}
    queue=("${queue[@]:1}")
    read -r line 2>/dev/null <"/proc/$pid/stat" || continue
    tree_pids+=${tree_pids:+,}$pid
    # The command name may hold spaces and parentheses: the fields start after the last ") ".
    read -r -a fields <<<"${line##*) }"
    tree_ticks=$((tree_ticks + fields[11] + fields[12] + fields[13] + fields[14]))
    for task in "/proc/$pid/task/"*; do
      read -r children 2>/dev/null <"$task/children" || continue
      for child in $children; do queue+=("$child"); done
    done
  done
}

# --- One pass ------------------------------------------------------------------------------------

# Folders of 50; a subscription's key is its feed's number on the server. Keys are feed keys
# (16-bit numbers): the folders take theirs from 30001 up, beyond any subscription's.
write_feeds() { # directory count
  local directory=$1 count=$2 key=1 folder feeds_in_folder=50
  mkdir -p "$directory/feeds"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<favoris>'
    for folder in $(seq $(((count + feeds_in_folder - 1) / feeds_in_folder))); do
      echo "<dir name=\"Dossier $folder\" key=\"$((30000 + folder))\" visible=\"1\">"
      for _ in $(seq "$feeds_in_folder"); do
        ((key > count)) && break
        echo "<feed name=\"Flux $key\" url=\"http://127.0.0.1:$port/$key.xml\" key=\"$key\" ttl=\"60\" cache=\"-7\"/>"
        key=$((key + 1))
      done
      echo '</dir>'
    done
    echo '</favoris>'
  } >"$directory/feeds.xml"
}

write_params() { # directory mode
  local start_mode="Plein écran"
  [ "$2" = hidden ] && start_mode="Minimisé"
  cat >"$1/params.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Tamsik>
	<params>
		<window officestyle="1" toolbars="small">
			<dimension width="1000" height="700"/>
			<screencoord x="100" y="100"/>
			<split horizontal="230" vertical="200"/>
		</window>
		<items>
			<read time="3000"/>
			<new notify="false">
				<sound path=""/>
			</new>
		</items>
		<start mode="$start_mode" update="1"/>
		<mails smtpserver="localhost" smtpport="25" frommail="admin@localhost" fromname=""/>
	</params>
</Tamsik>
EOF
}

# run_pass LABEL DIRECTORY COUNT MODE [profile]: starts the program, measures the update of
# everything, ends the program with SIGTERM. Sets pass_* and prints one line.
run_pass() {
  local label=$1 directory=$2 count=$3 mode=$4 profiled=${5:-} pid now
  local samples="$work/samples-${label//[^A-Za-z0-9=]/_}"
  local window=() last_busy=0 timeout busy_ticks deadline status seen=
  local shown_window
  write_params "$directory" "$mode"
  reset_server || { echo "update_all: the feed server does not answer" >&2; exit 1; }
  start "tamsik-$label.log" env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb TAMSIK_HOME="$directory" \
    XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$program"
  pid=$last_pid
  # 50 ms of CPU time in 0.5 s.
  busy_ticks=$((clock_ticks / 20))
  timeout=$((count + 120))
  [ -z "$profiled" ] || timeout=$((count * 4 + 120))
  deadline=$((${EPOCHREALTIME%.*} + timeout))
  : >"$samples"
  pass_status=ok
  while :; do
    now=$EPOCHREALTIME
    tree_ticks_of "$pid"
    echo "$now $tree_ticks" >>"$samples"
    window+=("$tree_ticks")
    ((${#window[@]} <= window_samples)) || window=("${window[@]:1}")
    if ((tree_ticks - window[0] > busy_ticks)); then
      last_busy=${now%.*}
    fi
    read_stats
    if [ -z "$seen" ] && ((stat_requests > 0)); then
      # The window as the update found it: mapped, or hidden in the notification area.
      seen=1
      shown_window=$(xdotool search --onlyvisible --name '^Tamsik 3.1$' 2>/dev/null | head -1)
      if [ "$mode" = shown ] && [ -z "$shown_window" ]; then
        pass_status="the window was not shown"
      elif [ "$mode" = hidden ] && [ -n "$shown_window" ]; then
        pass_status="the window was not hidden"
      fi
    fi
    if [ -n "$profiled" ] && [ -z "${perf_pid:-}" ] && ((stat_requests > 0)); then
      # Attached once the update began, to every thread there is then: the renderer's threads
      # (llvmpipe) started with the window, and perf missed them when it followed the program
      # from its start.
      mkdir -p "$profile_dir"
      perf record -g -p "$tree_pids" -o "$profile_dir/perf.data" >"$work/perf.log" 2>&1 &
      perf_pid=$!
    fi
    if ((stat_requests > 0)) && ((stat_full + stat_not_modified == stat_requests)) &&
      ((stat_requests >= count || ${now%.*} - ${stat_last%.*} >= gap_seconds)) &&
      ((${now%.*} - last_busy >= quiet_seconds)) && ((${now%.*} - ${stat_last%.*} >= quiet_seconds)); then
      break
    fi
    if ! is_running "$pid"; then
      pass_status="the program ended during the pass"
      break
    fi
    if ((${now%.*} >= deadline)); then
      pass_status="timed out after ${timeout} s with $stat_requests requests"
      break
    fi
    sleep "$sample_seconds"
  done
  if [ -n "${perf_pid:-}" ]; then
    kill -INT "$perf_pid" 2>/dev/null
    wait "$perf_pid" 2>/dev/null
    perf_pid=
  fi

  # The figures from the samples: see the header for the rule.
  read -r pass_wall pass_cpu pass_before pass_idle < <(
    awk -v first="$stat_first" -v last="$stat_last" -v hz="$clock_ticks" -v busy="$busy_ticks" \
      -v w="$window_samples" '
      { t[NR] = $1; c[NR] = $2 }
      END {
        if (first == 0) { print "0 0 0 0"; exit }
        start = 1
        for (i = 1; i <= NR; i++) if (t[i] <= first) start = i
        end_time = last
        for (i = w + 1; i <= NR; i++) {
          if (t[i] < first || c[i] - c[i - w] <= busy) continue
          for (j = i; j > i - w; j--) if (c[j] > c[j - 1]) break
          if (t[j] > end_time) end_time = t[j]
        }
        stop = NR
        for (i = NR; i >= 1; i--) if (t[i] >= end_time) stop = i
        idle = (t[NR] > t[stop]) ? (c[NR] - c[stop]) / hz / (t[NR] - t[stop]) * 1000 : 0
        printf "%.2f %.3f %.3f %.1f\n", end_time - first, (c[stop] - c[start]) / hz, c[start] / hz, idle
      }' "$samples")
  pass_requests=$stat_requests
  pass_full=$stat_full
  pass_not_modified=$stat_not_modified
  pass_most_open=$stat_most_open
  pass_other=$stat_other
  pass_skipped=$((count - stat_requests))
  ((pass_skipped <= 0)) || [ "$pass_status" != ok ] || pass_status="$pass_skipped skipped"
  if ((pass_skipped > 0)) && [ "$pass_status" != "$pass_skipped skipped" ]; then
    pass_status+=", $pass_skipped skipped"
  fi
  pass_ms_per_feed=$(awk -v cpu="$pass_cpu" -v n="$count" 'BEGIN { printf "%.1f", cpu * 1000 / n }')

  # SIGTERM: the program saves feeds.xml and params.xml and ends.
  kill -TERM "$pid" 2>/dev/null
  poll_until 60 sh -c "! ps -o stat= -p $pid | grep -qv '^Z'" || pass_status="did not end on SIGTERM"
  wait "$pid" 2>/dev/null
  status=$?
  stop_group "$pid"
  forget "$pid"
  [ "$status" = 0 ] || [ "$pass_status" != ok ] || pass_status="ended with status $status"
  pass_validators=$(grep -o ' etag="' "$directory/feeds.xml" | wc -l)

  printf '%-26s wall %7.2f s  cpu %7.3f s  %6.1f ms/feed  requests %4d (%d full, %d not modified)  most open %d  [before %.2f s cpu, idle %.1f ms/s, other requests %d, etags kept %d] %s\n' \
    "$label" "$pass_wall" "$pass_cpu" "$pass_ms_per_feed" "$pass_requests" "$pass_full" "$pass_not_modified" \
    "$pass_most_open" "$pass_before" "$pass_idle" "$pass_other" "$pass_validators" "$pass_status"
}

# --- The runs ------------------------------------------------------------------------------------

mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
table=()
echo "update_all: $program on $DISPLAY, feeds from http://127.0.0.1:$port/, $clock_ticks ticks/s"

if [ -n "${PROFILE:-}" ]; then
  count=${counts%% *}
  directory="$work/profile"
  write_feeds "$directory" "$count"
  run_pass "N=$count shown first perf" "$directory" "$count" shown profiled
  perf report -i "$profile_dir/perf.data" --no-children --sort dso,sym --stdio -g none 2>/dev/null \
    >"$profile_dir/by_symbol.txt"
  perf report -i "$profile_dir/perf.data" --no-children --sort comm --stdio -g none 2>/dev/null \
    >"$profile_dir/by_thread.txt"
  perf report -i "$profile_dir/perf.data" --no-children --sort comm,dso --stdio -g none 2>/dev/null \
    >"$profile_dir/by_thread_and_library.txt"
  echo "profile: $profile_dir/by_symbol.txt, by_thread.txt, by_thread_and_library.txt"
  grep -v '^#' "$profile_dir/by_symbol.txt" | grep '%' | head -15
  grep -v '^#' "$profile_dir/by_thread.txt" | grep '%' | head -15
fi

for count in $counts; do
  for mode in $modes; do
    for run in $(seq "$runs"); do
      directory="$work/home-$count-$mode-$run"
      write_feeds "$directory" "$count"
      for pass in first unchanged; do
        if [ "$pass" = unchanged ] && ((pass_validators < count)); then
          echo "update_all: feeds.xml kept $pass_validators etags of $count after SIGTERM" >&2
        fi
        run_pass "N=$count $mode $pass #$run" "$directory" "$count" "$mode"
        table+=("$(printf '%5d  %-6s  %-9s  %3d  %8.2f  %8.3f  %8.1f  %8d  %9d  %s' "$count" "$mode" "$pass" "$run" \
          "$pass_wall" "$pass_cpu" "$pass_ms_per_feed" "$pass_requests" "$pass_most_open" "$pass_status")")
      done
    done
  done
done

echo
printf '%5s  %-6s  %-9s  %3s  %8s  %8s  %8s  %8s  %9s\n' N window pass run "wall s" "cpu s" "ms/feed" requests "most open"
printf '%s\n' "${table[@]}"
