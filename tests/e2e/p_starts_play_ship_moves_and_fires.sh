#!/usr/bin/env bash
# P starts play; a held arrow moves the ship, with the keyboard's auto-repeat on or off; Space held until
# the meter is full, then released, fires a shot, and released early fires nothing.
source "$(dirname "$0")/lib.sh"

open_title
open_game
ship_at 168 || fail "the ship is not at its start"
# Invincible, so that a falling flame cannot end the game in the middle of the test.
click_eye
start_play

# The boss sweeps once play runs.
board_moves 3 || fail "the boss does not move while playing"

# Held Right, the ship leaves its column and goes on to the right edge (Left 5040, pixel 336); held Left,
# to the left edge. The ship steps 10 pixels a tick, and ticks come more slowly while the launcher waits.
hold_until 8 Right "the ship to the right edge" ship_at_edge 336
ship_at 168 && fail "the ship still shows at its start"
say "the ship moved to the right edge"

# With the keyboard's auto-repeat off a held key is one press, which keeps the ship moving until the release.
if command -v xset >/dev/null; then
  xset r off
  hold_until 8 Left "the ship to the left edge" ship_at_edge 0
  xset r on
  say "a held arrow moves the ship with auto-repeat off too"
fi

# The shot leaves the ship's right edge, at x = 24 with the ship at the left edge, and rises; it is red
# and 5 pixels wide.
SHOT=(at_least 10 21 0 7 296 "$SHOT_RED")
shot_seen() { shows SHOT; }
shot_seen && fail "a red shot shows before any firing"
lockdown_shown && fail "LOCKDOWN shows before Space is held"
# A flame that strikes the invincible ship holds the board for the length of its sound; a release handled
# right after that comes before the charge counts and fires nothing. So the shot gets a few tries.
fired=""
for attempt in 1 2 3 4; do
  charge
  lockdown_shown || fail "no LOCKDOWN while Space is held"
  xdotool keyup space
  if appears 3 SHOT; then
    fired=$attempt
    break
  fi
  say "no shot on try $attempt"
done
[ -n "$fired" ] || fail "four full charges fired no shot"
say "the shot flies (try $fired)"
wait_for 2 "LOCKDOWN to hide after the release" eval '! lockdown_shown'

# Released early, Space fires nothing.
wait_for 5 "the shot to leave the board" eval '! shot_seen'
xdotool keydown space
sleep 0.1
xdotool keyup space
! appears 0.6 SHOT || fail "a shot fired after a short press"
game_running || fail "the game ended"
