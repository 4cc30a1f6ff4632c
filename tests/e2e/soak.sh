#!/usr/bin/env bash
# A long real-time run of the program under Xvfb with random real input: arrow keys, P, Space held for
# random times, eye clicks, the game menu (closed, "New Game", "About"), the title screen's P after each
# game and OK in the win and about boxes. Samples the resident memory every 10 s and reports its growth
# after the first minute (after the first third for runs shorter than three minutes). Not a CTest test.
#   tests/e2e/soak.sh <path to quarnix> [seconds, default 600]
source "$(dirname "$0")/lib.sh"

duration=${2:-600}
baseline_at=$(( duration >= 180 ? 60 : duration / 3 ))
RANDOM=${SOAK_SEED:-7}

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$GAME_PID/status"; }

# The boxes, found by their captions.
about_box() { shown_window '^About Quarnix$' 382 237 290; }
hints_box() { shown_window '^Cryptic Hints$' 382 237 290; }

# Weighted so that charges often fill and games end now and then in a death or a win.
random_game_input() {
  local choice=$(( RANDOM % 20 ))
  [ -z "${SOAK_TRACE:-}" ] || say "input $choice"
  case $choice in
    0 | 1 | 2) hold Left "0.$(( RANDOM % 10 ))" ;;
    3 | 4 | 5) hold Right "0.$(( RANDOM % 10 ))" ;;
    6 | 7 | 8 | 9 | 10) hold space "$(( RANDOM % 3 )).$(( RANDOM % 10 ))" ;;
    11 | 12 | 13) key p ;;
    14) click_eye ;;
    15 | 16) sleep 0.5 ;;
    *)
      click_game_menu
      sleep 0.2
      case $(( RANDOM % 4 )) in
        0 | 1) key Escape ;;
        2) key n ;;
        3) key a ;;
      esac
      ;;
  esac
}

open_title
declare -a samples=()
start_ms=$(elapsed)
next_sample=0
games=0 actions=0
while :; do
  t=$(( ($(elapsed) - start_ms) / 1000 ))
  if ! game_running; then
    wait_game_exit 1
    fail "the game ended after ${t}s with status $GAME_STATUS"
  fi
  if [ "$t" -ge "$next_sample" ]; then
    samples+=("$t $(rss_kb)")
    say "t=${t}s rss=$(rss_kb) kB games=$games actions=$actions"
    next_sample=$(( next_sample + 10 ))
  fi
  [ "$t" -lt "$duration" ] || break

  # Esc closes the win's box (and a menu left open, whose popup bears the same caption) and the hints
  # box; Enter clicks the about box's "OK", which has the focus.
  if id=$(message_box) || id=$(hints_box); then
    focus "$id"
    key Escape
  elif id=$(about_box); then
    focus "$id"
    key Return
  elif id=$(game_window); then
    use_window "$id" 407
    focus "$id"
    random_game_input
  elif id=$(title_window); then
    use_window "$id" 283
    focus "$id"
    key p
    games=$(( games + 1 ))
  else
    sleep 0.2  # between windows
  fi
  actions=$(( actions + 1 ))
  [ -z "${SOAK_TRACE:-}" ] || say "action $actions done"
done

# The end through the menu's Exit, which must still work and end with status 0.
if ! id=$(seek_window 10 game_window); then
  TITLE=$(wait_window 10 title_window)
  focus "$TITLE"
  key p
  id=$(wait_window 10 game_window)
fi
use_window "$id" 407
focus "$id"
click_game_menu
sleep 0.3
key x
wait_game_exit 10
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS"

echo "seconds rss_kB"
printf '%s\n' "${samples[@]}"
printf '%s\n' "${samples[@]}" | awk -v from="$baseline_at" '
  $1 >= from && base == "" { base = $2; base_t = $1 }
  { last = $2; last_t = $1; if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2 }
  END {
    printf "RSS min %d kB, max %d kB\n", min, max
    if (base != "" && last_t > base_t)
      printf "growth after %ds: %+d kB over %ds (%+.1f kB/min)\n", base_t, last - base, last_t - base_t,
             (last - base) * 60 / (last_t - base_t)
  }'
say "soak done: $games games, $actions actions, exit status $GAME_STATUS"
