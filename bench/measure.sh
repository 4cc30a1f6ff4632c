#!/usr/bin/env bash
# Whole-process measurements of the game beside an empty Qt window of the title screen's size, each on a
# private X server: start to first window mapped, resident memory, CPU on the idle title screen, in the
# halted game and in a game played by scripted keys, and the period of an Interval 1 timer.
# Prints medians in one table at the end.
#   bench/measure.sh [BUILD_DIR]     (default: build; configured with the benchmarks and brought up to date)
# Environment: RUNS (start and memory runs, default 7), CPU_RUNS (default 3), CPU_SECONDS (default 10).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
case "$BUILD" in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
RUNS=${RUNS:-7}
CPU_RUNS=${CPU_RUNS:-3}
CPU_SECONDS=${CPU_SECONDS:-10}

for tool in Xvfb xdotool cmake; do
  command -v "$tool" >/dev/null || { echo "measure.sh: $tool is not installed" >&2; exit 1; }
done

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DQUARNIX_BENCH=ON >/dev/null
cmake --build "$BUILD" --target quarnix quarnix-empty-window quarnix-timer-period quarnix-first-map >/dev/null
BIN=$BUILD/bin
GAME=$BIN/quarnix
EMPTY=$BIN/quarnix-empty-window

TMP=$(mktemp -d "${TMPDIR:-/tmp}/quarnix-measure.XXXXXX")
XVFB_PID=""
APP_PID=""
WATCH_PID=""

# Stopped at once: how a program ends is not measured here.
stop_app() {
  if [ -n "$APP_PID" ]; then kill -KILL "$APP_PID" 2>/dev/null || true; fi
  if [ -n "$WATCH_PID" ]; then wait "$WATCH_PID" 2>/dev/null || true; fi
  APP_PID="" WATCH_PID=""
}
stop_x() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  XVFB_PID=""
}
cleanup() {
  stop_app
  stop_x
  rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The programs reach our X server only, and make no sound.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy
mkdir -m 700 "$TMP/runtime"
export XDG_RUNTIME_DIR=$TMP/runtime
note() { echo "measure: $*" >&2; }

# wait_until SECONDS COMMAND...: polls every 20 ms.
wait_until() {
  local limit=$(( $(date +%s%3N) + $1 * 1000 ))
  shift
  until "$@"; do
    [ "$(date +%s%3N)" -lt "$limit" ] || return 1
    sleep 0.02
  done
}

# A fresh X server for each program, so that no run inherits another's state.
start_x() {
  stop_x
  rm -f "$TMP/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$TMP/display" 2>"$TMP/xvfb.log" &
  XVFB_PID=$!
  wait_until 15 test -s "$TMP/display" || { note "the X server did not start"; exit 1; }
  export DISPLAY=":$(head -n 1 "$TMP/display")"
}

# launch PROGRAM: starts it and returns once its first window is mapped; sets APP_PID and MAPPED_MS.
launch() {
  rm -f "$TMP/mapped"
  "$BIN/quarnix-first-map" "$1" >"$TMP/mapped" 2>"$TMP/app.err" &
  WATCH_PID=$!
  if ! wait_until 30 grep -q . "$TMP/mapped"; then
    note "$1 showed no window"; cat "$TMP/app.err" >&2; exit 1
  fi
  read -r APP_PID MAPPED_MS <"$TMP/mapped"
}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# User plus system time of the process in nanoseconds: the sum over its threads of their time on a
# processor (schedstat), which is what utime + stime in /proc/PID/stat count in whole clock ticks.
# The ticks are the fallback where the kernel keeps no schedstat.
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%.0f", ns}'
  else
    sed 's/.*) //' "/proc/$1/stat" | awk -v hz="$(getconf CLK_TCK)" '{printf "%.0f", ($12 + $13) * 1e9 / hz}'
  fi
}
now_ns() { date +%s%N; }

# median VALUES...: the middle value, or the mean of the middle two.
median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {
    if (NR == 0) { print "nan"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

visible_window() { xdotool search --onlyvisible --pid "$APP_PID" --name "$1" 2>/dev/null | head -n 1; }
focus_and_key() { xdotool windowfocus --sync "$1" && xdotool key "$2"; }

# From the title screen to the game window, halted; sets GAME_WINDOW.
open_halted_game() {
  local title
  title=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n 1)
  focus_and_key "$title" p
  wait_until 10 eval 'GAME_WINDOW=$(visible_window "^Kelbrune$"); [ -n "$GAME_WINDOW" ]' ||
    { note "the game window did not open"; exit 1; }
  xdotool windowfocus --sync "$GAME_WINDOW"
}

# Plays until the deadline: sweeps left and right and now and then charges and fires. A lost game goes
# back to the title screen; play then starts again and the restart is counted.
play_until() {
  local deadline=$1 step=0
  RESTARTS=0
  focus_and_key "$GAME_WINDOW" p
  sleep 0.6
  while [ "$(now_ns)" -lt "$deadline" ]; do
    if [ -z "$(visible_window '^Kelbrune$')" ]; then
      RESTARTS=$((RESTARTS + 1))
      open_halted_game
      xdotool key p
      sleep 0.6
      continue
    fi
    case $((step % 4)) in
      0) xdotool keydown Left sleep 0.35 keyup Left ;;
      1) xdotool keydown Right sleep 0.35 keyup Right ;;
      2) xdotool keydown space sleep 0.5 keyup space ;;
      3) xdotool keydown Right sleep 0.2 keyup Right ;;
    esac
    step=$((step + 1))
  done
}

# cpu_percent SCENARIO: one run; sets CPU to the CPU used over CPU_SECONDS in % of one core.
cpu_percent() {
  start_x
  launch "$GAME"
  sleep 1
  [ "$1" = title ] || open_halted_game
  sleep 1
  local t0 c0 t1 c1
  t0=$(now_ns) c0=$(cpu_ns "$APP_PID")
  if [ "$1" = play ]; then
    play_until $((t0 + CPU_SECONDS * 1000000000))
    [ "$RESTARTS" -eq 0 ] || note "play: the game was lost and restarted $RESTARTS times"
  else
    sleep "$CPU_SECONDS"
  fi
  t1=$(now_ns) c1=$(cpu_ns "$APP_PID")
  stop_app
  CPU=$(awk -v c="$((c1 - c0))" -v ns="$((t1 - t0))" 'BEGIN { printf "%.3f", c / ns * 100 }')
}

# Start-up and memory: the two programs in turn, A B A B, after one unmeasured pair.
declare -a start_game start_empty start_ratio rss_game rss_empty rss_ratio
for run in $(seq 0 "$RUNS"); do
  for which in game empty; do
    start_x
    if [ "$which" = game ]; then launch "$GAME"; else launch "$EMPTY"; fi
    ms=$MAPPED_MS
    sleep 2
    kb=$(rss_kb "$APP_PID")
    stop_app
    [ "$run" -gt 0 ] || continue
    if [ "$which" = game ]; then
      start_game+=("$ms") rss_game+=("$kb")
    else
      start_empty+=("$ms") rss_empty+=("$kb")
      start_ratio+=("$(ratio "${start_game[-1]}" "$ms")") rss_ratio+=("$(ratio "${rss_game[-1]}" "$kb")")
    fi
  done
  [ "$run" -eq 0 ] || note "run $run: start ${start_game[-1]} ms vs ${start_empty[-1]} ms; RSS ${rss_game[-1]} kB vs ${rss_empty[-1]} kB"
done

declare -a cpu_title cpu_halted cpu_play
for run in $(seq 1 "$CPU_RUNS"); do
  cpu_percent title && cpu_title+=("$CPU")
  cpu_percent halted && cpu_halted+=("$CPU")
  cpu_percent play && cpu_play+=("$CPU")
  note "CPU run $run: title ${cpu_title[-1]} %, halted ${cpu_halted[-1]} %, playing ${cpu_play[-1]} %"
done

declare -a periods
start_x
for run in $(seq 1 "$RUNS"); do
  line=$("$BIN/quarnix-timer-period" 2000)
  periods+=("$(awk '{print $4}' <<<"$line")")
  note "timer run $run: $line"
done
stop_x

# verdict VALUE OP LIMIT: "met" or "MISSED".
verdict() { awk -v v="$1" -v l="$3" -v op="$2" 'BEGIN {
  ok = (op == "<=") ? v <= l : (op == "<") ? v < l : (v >= l - 2 && v <= l + 2); print (ok ? "met" : "MISSED") }'; }

sg=$(median "${start_game[@]}") se=$(median "${start_empty[@]}") sr=$(median "${start_ratio[@]}")
rg=$(median "${rss_game[@]}") re=$(median "${rss_empty[@]}") rr=$(median "${rss_ratio[@]}")
ct=$(median "${cpu_title[@]}") ch=$(median "${cpu_halted[@]}") cp=$(median "${cpu_play[@]}")
tp=$(median "${periods[@]}")

echo
echo "Medians: $RUNS runs for start, memory and timer; $CPU_RUNS runs of ${CPU_SECONDS} s for CPU (ratios pair by pair)"
printf '%-40s %12s %12s %8s  %-16s %s\n' "figure" "quarnix" "empty window" "ratio" "target" "verdict"
printf '%-40s %12.1f %12.1f %8.2f  %-16s %s\n' "start to first window mapped (ms)" "$sg" "$se" "$sr" "<= 1.25 x empty" "$(verdict "$sr" '<=' 1.25)"
printf '%-40s %12.1f %12.1f %8.2f  %-16s %s\n' "resident memory on the title, 2 s (MB)" "$(awk -v k="$rg" 'BEGIN{print k/1024}')" \
  "$(awk -v k="$re" 'BEGIN{print k/1024}')" "$rr" "<= 1.5 x empty" "$(verdict "$rr" '<=' 1.5)"
printf '%-40s %12.2f %12s %8s  %-16s %s\n' "CPU, title screen idle (% of a core)" "$ct" "" "" "< 0.5" "$(verdict "$ct" '<' 0.5)"
printf '%-40s %12.2f %12s %8s  %-16s %s\n' "CPU, game halted (% of a core)" "$ch" "" "" "< 0.5" "$(verdict "$ch" '<' 0.5)"
printf '%-40s %12.2f %12s %8s  %-16s %s\n' "CPU, game in play (% of a core)" "$cp" "" "" "< 3" "$(verdict "$cp" '<' 3)"
printf '%-40s %12.2f %12s %8s  %-16s %s\n' "Interval 1 timer period (ms)" "$tp" "" "" "16 +- 2" "$(verdict "$tp" '~' 16)"
