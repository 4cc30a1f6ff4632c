#!/usr/bin/env bash
# A flame that strikes the ship halts play; the next P shows "YOU IS DEAD" and the title screen returns.
source "$(dirname "$0")/lib.sh"

open_title
open_game
start_play

# The ship waits at its start, in the middle, where the falling flames soon find it.
wait_for 60 "a flame to strike the ship and halt play" pause_shown
say "play halted by a hit"
ship_at 168 && fail "the ship still shows after the hit"
window_shown "$GAME" || fail "the game window closed at the hit"

pressed_at=$(elapsed)
key p
wait_for 3 "YOU IS DEAD" message_shown
say "YOU IS DEAD shows"
title_returns
# Half a second of resumed play, then the message for 2.5 s.
took=$(( $(elapsed) - pressed_at ))
[ "$took" -ge 2900 ] && [ "$took" -le 7000 ] || fail "the title screen came back $took ms after P, not about 3 s"

# The next game starts fresh: the ship is back in the middle and play is halted.
open_game
ship_at 168 || fail "the new game's ship is not at its start"
