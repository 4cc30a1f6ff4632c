#!/usr/bin/env bash
# With the eye's invincibility armed, four strikes on the boss win: the "YOU WIN!!!!!" box, captioned
# "Quarnix", and once it is closed the title screen.
source "$(dirname "$0")/lib.sh"

# The win hides the health bar at once and shows the box a second later. Space must be up by then: the
# box takes the keyboard, and a Space released there would click its OK.
won() { [ "$(health_width)" -eq 0 ]; }

# The shot rises from the ship's right edge, x = 192 with the ship at its start, and strikes the boss if
# the boss covers that column while the shot passes its height, some 7 to 15 ticks after the release.
# The boss moves 100 twips (6.7 px) a tick: release when it is about to arrive over the column.
boss_in_reach() {
  local a b
  a=$(boss_centre) || return 0
  sleep 0.03
  b=$(boss_centre) || return 0
  if [ "$b" -gt "$a" ]; then [ "$b" -ge 70 ] && [ "$b" -le 170 ]; else [ "$b" -ge 215 ] && [ "$b" -le 315 ]; fi
}

# charged: the meter of this charge, under LOCKDOWN, is full; the charge counts on the tick after that.
charged() { lockdown_shown && meter_full; }

open_title
open_game
click_eye
start_play

# Escape, which does nothing in the game window, is held through the game and let go the moment the win's
# box is created, before the box has the focus: the release goes to the game window, which the box already
# blocks, and Qt drops it. A fresh press on the box must still close it.
xset r rate 200 40  # repeats 0.2 s after the press, 40 a second
"$PROBE" 0 0 hold-until-window Escape 200 "$GAME_PID" &
watcher=$!
stop_at_exit "$watcher"

# Strikes show late on the health bar, whose stage the launcher sets between its launches. A shot takes a
# few seconds; all of them get 150 s, which the test's time limit counts on.
shots=0
shooting_from=$(elapsed)
until won; do
  [ "$shots" -lt 25 ] && [ $(( $(elapsed) - shooting_from )) -lt 150000 ] ||
    fail "no win after $shots shots in $(( ($(elapsed) - shooting_from) / 1000 )) s (health bar $(health_width) px)"
  width=$(health_width)
  xdotool keydown space
  within 8 0.02 eval 'charged || won' || true
  won || board_moves 2 || true
  won || within 3 0 eval 'boss_in_reach || won' || true
  xdotool keyup space
  shots=$((shots + 1))
  within 0.5 0.1 won || true
  say "shot $shots: health bar $width -> $(health_width) px"
  game_running || fail "the game ended"
done

say "the health bar is gone after $shots shots"
wait_for 3 "the pause icon at the win" pause_shown
BOX=$(wait_window 5 message_box)
reap "$watcher" || fail "Escape was not let go as the box was created (status $?)"
say "the YOU WIN!!!!! box shows after $shots shots; Escape was let go as its window was created"
window_shown "$GAME" || fail "the game window hid before the box was closed"

# Escape, pressed again and held past the keyboard's repeat delay, closes the box; the title screen then
# takes the focus and the key's repeats, which must not click its Cancel button, "Exit".
focus "$BOX"
xdotool keydown Escape
wait_for 10 "the fresh press of Escape to close the box" window_gone "$BOX"
title_returns
keep_holding Escape 1000 "the program ended while Escape was held on the title screen" game_running
# Input is handled in order: once "About" has opened its box, every repeat has been handled.
use_window "$TITLE" 283
click 324 252  # "About"
wait_window 10 about_box >/dev/null
window_shown "$TITLE" || fail "the title screen hid"

# Having played sounds, the program still ends when asked to from outside.
kill -TERM "$GAME_PID"
within 3 0.1 eval '! game_running' || fail "the program ignores SIGTERM once it has played a sound"
