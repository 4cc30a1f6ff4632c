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
wait_message 5 "YOU IS DEAD"
shown_from=$WITHIN_FROM shown_by=$WITHIN_BY
say "YOU IS DEAD shows"
within 10 0.02 title_window >/dev/null || fail "the title screen did not come back"
# The durations are judged from this wait alone: title_returns waits again, later.
back_from=$WITHIN_FROM back_by=$WITHIN_BY
title_returns
# Half a second of resumed play, then the message for 2.5 s: it must show for most of that, and the title
# screen must not be late.
(( back_by - pressed_at >= 2900 )) || fail "the title screen came back at most $(( back_by - pressed_at )) ms after P"
(( back_by - shown_from >= 2000 )) || fail "the message showed for at most $(( back_by - shown_from )) ms"
(( back_from - shown_by <= 6000 )) || fail "the message showed for $(( back_from - shown_by )) ms or more"

# The next game starts fresh: the ship is back in the middle and play is halted.
open_game
ship_at 168 || fail "the new game's ship is not at its start"
