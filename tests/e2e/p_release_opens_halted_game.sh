#!/usr/bin/env bash
# Releasing P on the title screen hides it and shows the game window, halted with the pause icon. P held
# down does nothing, however long the keyboard repeats it, even with the game sharing a busy processor.
source "$(dirname "$0")/lib.sh"

open_title
focus "$TITLE"

# Quick and many repeats, and the game and the X server on one processor with a busy loop: the repeats of
# a held key must never look like a release, however the two are scheduled.
xset r rate 100 50
cpus=$(taskset -pc "$GAME_PID" | awk -F': ' '{ print $2 }')
cpu=${cpus%%[,-]*}
pin() { taskset -apc "$1" "$GAME_PID" >/dev/null && taskset -apc "$1" "$XVFB_PID" >/dev/null; }
pin "$cpu"
timeout 20 taskset -c "$cpu" sh -c 'while :; do :; done' &
busy=$!
stop_at_exit "$busy"

xdotool keydown p
held_from=$(elapsed)
# Held for 3 s: about 145 repeats. The test's own checks may come late; what counts is that the title
# screen shows and the game window does not, all through the hold.
checks=0
while [ $(( $(elapsed) - held_from )) -lt 3000 ] || [ "$checks" -lt 5 ]; do
  title_window >/dev/null || fail "a press of P alone left the title screen"
  game_window >/dev/null && fail "the game window showed while P was held"
  checks=$((checks + 1))
done
xdotool keyup p
stop "$busy"
pin "$cpus"
say "P held for $(( $(elapsed) - held_from )) ms with repeats: the title screen stayed ($checks checks)"

GAME=$(wait_window 10 game_window)
[ "$(xdotool getwindowname "$GAME")" = "Kelbrune" ] || fail "the game window's caption is not Kelbrune"
geometry "$GAME" || fail "the game window is not shown"
say "game window ${WW}x${WH}: the client area with a $((WH - 407)) px menu bar"
wait_for 5 "the title screen to hide" window_gone "$TITLE"

use_window "$GAME" 407
wait_for 5 "the pause icon" pause_shown
play_shown && fail "the play icon shows on a halted board"

# Halted: the boss stands still, for many times its 16 ms step.
probe frames 1 0.5 120 40 144 120 | { read -r _ _ moves _; [ "$moves" -eq 0 ]; } ||
  fail "the board moves before P is pressed"
ship_at 168 || fail "the ship is not at its start"
