# Shared helpers of the end-to-end tests: a private X server, the game process, its windows, pixels of
# its client areas and real key and mouse input. A test sources this file and is run as
#   <test>.sh <path to the quarnix executable>
# Pixel positions are client-area pixels (15 twips each) of the window chosen with use_window. Pixels are read
# by e2e_probe, built beside the program (E2E_PROBE overrides its path).
# Every wait has a limit, and each test's time limit in CMakeLists.txt adds up the limits of its waits:
# a change to a wait here changes those sums.
set -euo pipefail

QUARNIX=${1:?usage: $0 <path to quarnix>}
PROBE=${E2E_PROBE:-$(dirname "$QUARNIX")/e2e_probe}
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quarnix-e2e.XXXXXX")
# Milliseconds since the epoch, without a process: a loop that forks for the time measures its own delay.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo "${t:0:-3}"; }
E2E_T0=$(now_ms)
XVFB_PID=""
GAME_PID=""
E2E_OTHERS=()  # further processes of the test, stopped when it ends (see stop_at_exit)
CX=0 CY=0  # screen position of the current client area
WX=none WY=none WW=none WH=none  # the last window geometry read: its place and size

# The game must reach the X server we start, and never make a sound.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy

# Tests skip (status 77) where the X tools are not installed.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed" >&2; exit 77; }
done
[ -x "$PROBE" ] || { echo "no pixel probe at $PROBE" >&2; exit 2; }

# Kills what the test started, shows the game's output when the test failed, removes the temporary files.
e2e_cleanup() {
  local status=$?
  trap - EXIT
  local pid
  for pid in "${E2E_OTHERS[@]}"; do stop "$pid"; done
  [ -z "$GAME_PID" ] || stop "$GAME_PID"
  if [ "$status" -ne 0 ] && [ -n "$XVFB_PID" ]; then
    alive "$XVFB_PID" || echo "--- the X server had ended ---" >&2
    tail -n 20 "$E2E_TMP/xvfb.log" >&2
  fi
  [ -z "$XVFB_PID" ] || stop "$XVFB_PID"
  if [ "$status" -ne 0 ] && [ -s "$E2E_TMP/game.err" ]; then
    echo "--- game stderr ---" >&2
    tail -n 20 "$E2E_TMP/game.err" >&2
  fi
  rm -rf "$E2E_TMP"
  exit "$status"
}
trap e2e_cleanup EXIT
trap 'exit 143' TERM INT

# alive PID: the process runs (an exited child that is not yet reaped does not count).
alive() {
  local stat
  { read -r stat </proc/"$1"/stat; } 2>/dev/null || return 1
  stat=${stat##*) }
  [[ $stat != Z* ]]
}

# stop_at_exit PID: a process the test started must not outlive it, however the test ends: a busy loop
# left behind would slow the tests that run next.
stop_at_exit() { E2E_OTHERS+=("$1"); }

# Once reaped, a process's number may be given to another process: the cleanup must not stop it again.
forget() {
  local others=() pid
  for pid in "${E2E_OTHERS[@]}"; do [ "$pid" = "$1" ] || others+=("$pid"); done
  E2E_OTHERS=("${others[@]}")
}

# reap PID: waits for a process of stop_at_exit's to end by itself and returns its status.
reap() {
  local status=0
  wait "$1" || status=$?
  forget "$1"
  return "$status"
}

# stop PID: asks the process to end, kills it if it does not within three seconds, and reaps it.
stop() {
  forget "$1"
  kill "$1" 2>/dev/null || return 0
  local _
  for _ in $(seq 30); do
    alive "$1" || break
    sleep 0.1
  done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

elapsed() { echo $(( $(now_ms) - E2E_T0 )); }
say() { printf '[%6.2fs] %s\n' "$(awk -v ms="$(elapsed)" 'BEGIN{print ms/1000}')" "$*"; }
fail() { say "FAIL: $*" >&2; exit 1; }

# within SECONDS PAUSE COMMAND...: runs the command every PAUSE seconds (0: without pause) until it
# succeeds; returns 1 when the time is up. On success the change came between WITHIN_FROM and WITHIN_BY
# (test milliseconds): the start of the last attempt that failed, or of the first, and the end of the one
# that succeeded. Durations are judged from these, never from when a check happened to run.
within() {
  local deadline=$(( $(now_ms) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }') )) pause=$2 start
  shift 2
  WITHIN_FROM=$(elapsed)
  until start=$(elapsed); "$@"; do
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    WITHIN_FROM=$start
    [ "$pause" = 0 ] || sleep "$pause"
  done
  WITHIN_BY=$(elapsed)
}

# wait_for SECONDS WHAT COMMAND...: waits for the command to succeed, polling every 100 ms, or fails the test.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  within "$seconds" 0.1 "$@" || fail "timed out after ${seconds}s waiting for $what"
}

# An X server of our own on a free display, found by the server itself.
start_x() {
  local fd_file=$E2E_TMP/display
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" 2>"$E2E_TMP/xvfb.log" &
  XVFB_PID=$!
  wait_for 15 "the X server" test -s "$fd_file"
  export DISPLAY=":$(head -n 1 "$fd_file")"
  wait_for 10 "the display $DISPLAY" eval 'xdotool getdisplaygeometry >/dev/null 2>&1'
  say "X server on $DISPLAY"
}

# start_game [NAME=VALUE...]: the game in the background with extra environment; GAME_BIN overrides the binary.
start_game() {
  env "$@" "${GAME_BIN:-$QUARNIX}" >"$E2E_TMP/game.out" 2>"$E2E_TMP/game.err" &
  GAME_PID=$!
  say "game started (pid $GAME_PID)"
}

game_running() { alive "$GAME_PID"; }

# Later starts run a copy of the program in a folder without the "sounds" folder beside it.
copy_without_sounds() {
  mkdir -p "$E2E_TMP/bin"
  cp "$QUARNIX" "$E2E_TMP/bin/quarnix"
  GAME_BIN=$E2E_TMP/bin/quarnix
}

# wait_game_exit SECONDS: waits for the game to end; sets GAME_STATUS, and GAME_ALIVE_MS and GAME_END_MS,
# between which it ended.
wait_game_exit() {
  within "$1" 0.02 eval '! game_running' || fail "timed out after ${1}s waiting for the game to end"
  GAME_ALIVE_MS=$WITHIN_FROM GAME_END_MS=$WITHIN_BY
  GAME_STATUS=0
  wait "$GAME_PID" || GAME_STATUS=$?
  GAME_PID=""
}

# Windows -------------------------------------------------------------------------------------------

# geometry ID: sets WX WY WW WH from the window's place on the screen; fails if it is not shown.
geometry() {
  local g
  g=$("$PROBE" 0 0 geometry "$1") || return 1
  read -r WX WY WW WH <<<"$g"
}

# shown_window NAME-REGEX WIDTH MIN-HEIGHT MAX-HEIGHT: prints the id of a shown window of that size.
shown_window() {
  local found
  found=$("$PROBE" 0 0 window "$@") || return 1
  echo "${found%% *}"
}

# The title screen: 452 x 283 with no menu bar. The game window: "Kelbrune", 384 wide, 407 high under its menu bar.
title_window() { shown_window '.*' 452 283 283; }
game_window() { shown_window '^Kelbrune$' 384 408 480; }
# The boxes, 382 x 237 under their captions.
about_box() { shown_window '^About Quarnix$' 382 237 237; }
hints_box() { shown_window '^Cryptic Hints$' 382 237 237; }
# The message box of the win, captioned "Quarnix".
message_box() {
  local id w h
  while read -r id w h; do
    [ "$w" -ne 452 ] || [ "$h" -ne 283 ] && { echo "$id"; return 0; }
  done < <("$PROBE" 0 0 window '^Quarnix$' 0 0 99999)
  return 1
}

# wait_window SECONDS FINDER: waits for the window and prints its id; fails the test if it does not show
# or the game ends first.
wait_window() {
  seek_window "$@" || fail "no window from $2 within ${1}s$(game_running || echo '; the game ended')"
}

seek_window() {
  local seconds=$1 finder=$2 id
  local deadline=$(( $(now_ms) + seconds * 1000 ))
  until id=$($finder); do
    game_running && [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
  echo "$id"
}

window_shown() { geometry "$1" 2>/dev/null; }
window_gone() { ! window_shown "$1"; }

# use_window ID CLIENT-HEIGHT: later pixel and click positions are relative to this client area, which
# lies at the bottom of the window, below any menu bar.
use_window() {
  geometry "$1" || fail "window $1 is not shown"
  CX=$WX
  CY=$(( WY + WH - $2 ))
}

# Pixels --------------------------------------------------------------------------------------------

# probe COMMAND...: e2e_probe on the current client area (see probe.cpp).
probe() { "$PROBE" "$CX" "$CY" "$@"; }

# Pixel classes, as conditions on r, g, b, hi (brightest channel) and lo (darkest channel).
WHITE='lo > 170'
BRIGHT='hi > 120'
RED='r > 200 && g < 70 && b < 70'
GREEN='g > 150 && r < 100 && b < 100'
SHOT_RED='r > 230 && g < 30 && b < 30'  # the shot's pure red, which no picture of the game holds
ORANGE='r > 200 && g > 70 && g < 210 && b < 100'

# count X Y W H CONDITION: the number of pixels of the rectangle that meet the condition.
count() { probe count "$@"; }
# span X Y W CONDITION: prints "first last" of the pixels of one row that meet the condition, or fails.
span() { probe span "$@"; }
fingerprint() { probe hash "$@"; }

# at_least N X Y W H CONDITION: succeeds when the rectangle holds N or more such pixels.
at_least() { probe test at_least "$@"; }
at_most() { probe test at_most "$@"; }

# A picture is a list of checks "at_least|at_most N X Y W H CONDITION", all of which hold while it shows;
# shows PICTURE tests it once, from one quick call.
shows() { local -n checks=$1; probe test "${checks[@]}"; }

# appears SECONDS PICTURE: samples every few milliseconds until the picture shows, and sets WITHIN_FROM
# and WITHIN_BY as within does. Returns 1 when the time is up and 3 when the game ends first. For what
# shows only briefly, and for what a duration is measured from.
appears() {
  local -n checks=$2
  local seen status=0
  seen=$(probe until "$1" "${GAME_PID:-0}" "${checks[@]}") || status=$?
  [ "$status" -eq 0 ] || return "$status"
  WITHIN_FROM=$(( ${seen% *} - E2E_T0 )) WITHIN_BY=$(( ${seen#* } - E2E_T0 ))
}

# board_moves [TIMES]: waits up to 10 s for the boss and its health bar to move, TIMES times (1).
board_moves() {
  local seen
  seen=$(probe frames "${1:-1}" 10 0 48 384 111)
  [ "$(echo "$seen" | cut -d' ' -f3)" -ge "${1:-1}" ]
}

# Game window states ----------------------------------------------------------------------------------

# The status strip's icon at (24, 368): the pause icon is two outlined bars with black between them;
# the play icon is a grey triangle filled in its middle.
PAUSE_ICON=(at_least 8 36 373 12 3 "$BRIGHT" at_most 3 37 383 6 3 "$BRIGHT")
PLAY_ICON=(at_least 15 37 383 6 3 "$BRIGHT" at_most 3 36 373 12 3 "$BRIGHT")
pause_shown() { shows PAUSE_ICON; }
play_shown() { shows PLAY_ICON; }

# The full-window message ("YOU IS DEAD", "Quitter."): opaque black over the whole board, red letters,
# no star, no ship and no green separator line.
MESSAGE=(at_most 20 0 0 384 407 "$WHITE" at_most 30 0 358 384 5 "$GREEN" at_least 200 0 0 384 407 "$RED")
message_shown() { shows MESSAGE; }
# wait_message SECONDS WHAT: waits for the full-window message, or fails the test, saying so when the game
# ended first; WITHIN_FROM and WITHIN_BY tell when it came.
wait_message() {
  local status=0
  appears "$1" MESSAGE || status=$?
  [ "$status" -ne 3 ] || fail "the program ended before $2 had shown"
  [ "$status" -eq 0 ] || fail "timed out after ${1}s waiting for $2"
}

# ship_at X: the ship, white, 24 x 32 pixels at (X, 320). It starts at 168 (Left 2520).
ship_at() { at_least 40 "$1" 320 24 32 "$WHITE"; }
# ship_at_edge X: the ship at 0 or 336, where it stops, and not just near: the 8 columns beside it on
# the board's side are free of it.
ship_at_edge() {
  ship_at "$1" || return 1
  if [ "$1" -eq 0 ]; then at_most 4 24 320 8 32 "$WHITE"; else at_most 4 $(($1 - 8)) 320 8 32 "$WHITE"; fi
}
# The explosion over the ship at its start, shown at a hit.
EXPLOSION_ON_SHIP=(at_least 30 168 320 24 32 "$ORANGE")
explosion_on_ship() { shows EXPLOSION_ON_SHIP; }

# The "LOCKDOWN" label under the board while a charge is under way. The area stops short of the charge
# meter's caption at 248, whose bright letters reach the same rows.
lockdown_shown() { at_least 20 72 376 170 25 "$GREEN"; }

# The charge meter (248, 384), 121 x 17 pixels, fills with blue from the left; full, it is blue to its end.
meter_full() { at_least 6 362 389 4 4 'b > 180 && r < 120'; }

# charge: holds Space down until the charge counts. LOCKDOWN shows once the press is handled, after the
# meter of any earlier charge was emptied. The meter fills in 20 ticks of its timer; the tick after it has
# filled makes the charge count, and it comes by the second board step: both timers tick every 16 ms.
charge() {
  xdotool keydown space
  wait_for 8 "LOCKDOWN while Space is held" lockdown_shown
  wait_for 8 "a full charge meter" meter_full
  board_moves 2 || fail "the board stands still while charging"
}

# The boss's health bar, row 44: green, yellow, orange or red, 107 pixels wide before the first strike and
# a quarter less after each; the game keeps it centred over the boss. Prints "first last" or fails.
health_bar() { span 0 44 384 'hi > 200 && b < 80 && lo < 80'; }
health_width() {
  local s
  s=$(health_bar) || { echo 0; return; }
  echo $(( ${s#* } - ${s% *} + 1 ))
}
boss_centre() {
  local s
  s=$(health_bar) || return 1
  echo $(( (${s% *} + ${s#* }) / 2 ))
}

# Input ---------------------------------------------------------------------------------------------

focus() { timeout 10 xdotool windowfocus --sync "$1" || fail "cannot focus window $1"; }
key() { xdotool key "$@"; }
# hold KEY SECONDS: a real press, held, then the release.
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }
# hold_until SECONDS KEY WHAT COMMAND...: holds the key down until the command succeeds, or fails the test.
hold_until() {
  local seconds=$1 held=$2 what=$3 status=0
  shift 3
  xdotool keydown "$held"
  within "$seconds" 0.1 "$@" || status=$?
  xdotool keyup "$held"
  [ "$status" -eq 0 ] || fail "holding $held for ${seconds}s did not bring $what"
}
# keep_holding KEY MILLISECONDS WHAT COMMAND...: the key, already down, stays down that much longer, and the
# command must succeed all through, or the test fails; then the key is released.
keep_holding() {
  local held=$1 ms=$2 what=$3 from
  shift 3
  from=$(elapsed)
  while [ $(( $(elapsed) - from )) -lt "$ms" ]; do
    "$@" || { xdotool keyup "$held"; fail "$what"; }
    sleep 0.02
  done
  xdotool keyup "$held"
}
# point X Y: moves the pointer to a place of the screen. xdotool's --sync waits for a motion, without end:
# a move to where the pointer already is must not ask for it, and any other gets 5 s.
point() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ] || timeout 5 xdotool mousemove --sync "$1" "$2" ||
    fail "the pointer did not move to ($1, $2) within 5 s"
}
click() { point $((CX + $1)) $((CY + $2)); xdotool click 1; }
# The eye at (24, 16), 16 x 16 pixels: clicked while halted it arms the invincibility and sounds a trumpet.
click_eye() { click 32 24; }
# The "Game" menu title sits at the left of the menu bar, above the client area.
click_game_menu() { point $((CX + 20)) $((CY - 10)); xdotool click 1; }
# open_game_menu: clicks the "Game" menu and waits for its popup, which takes the keys once it shows.
menu_open() { probe popup; }
open_game_menu() {
  click_game_menu
  wait_for 5 "the Game menu to open" menu_open
}

# The usual start: an X server, the game and its title screen; sets TITLE. An X server that goes away
# before the game could connect to it is replaced, once: each start may take 45 s on a crowded machine.
open_title() {
  local try
  for try in 1 2; do
    start_x
    start_game "$@"
    if TITLE=$(seek_window 20 title_window); then
      say "title screen shown (window $TITLE)"
      return 0
    fi
    grep -q 'cannot connect to the display' "$E2E_TMP/game.err" && [ "$try" -lt 2 ] || break
    say "the game could not reach the X server on $DISPLAY; starting both again"
    stop "$GAME_PID"
    stop "$XVFB_PID"
  done
  fail "the title screen did not show"
}

# From the title screen to the halted game window; sets GAME and the client origin.
open_game() {
  focus "$TITLE"
  key p
  GAME=$(wait_window 10 game_window)
  use_window "$GAME" 407
  focus "$GAME"
  wait_for 5 "the pause icon" pause_shown
  say "game window shown, halted (window $GAME)"
}

# The end of a game: the title screen shows again and the game window hides; sets TITLE.
title_returns() {
  TITLE=$(wait_window 10 title_window)
  wait_for 5 "the game window to hide" window_gone "$GAME"
  say "title screen back, game window hidden"
}

# P in the game window, and play runs once the play icon shows.
start_play() {
  key p
  wait_for 5 "the play icon" play_shown
  board_moves || fail "the board does not move after P"  # after the resume's half-second wait
  say "playing"
}
