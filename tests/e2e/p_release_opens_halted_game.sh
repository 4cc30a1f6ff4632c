#!/usr/bin/env bash
# Releasing P on the title screen hides it and shows the game window, halted with the pause icon.
source "$(dirname "$0")/lib.sh"

open_title
focus "$TITLE"
xdotool keydown p
sleep 0.5
title_window >/dev/null || fail "a press of P alone left the title screen"
xdotool keyup p

GAME=$(wait_window 10 game_window)
[ "$(xdotool getwindowname "$GAME")" = "Kelbrune" ] || fail "the game window's caption is not Kelbrune"
geometry "$GAME"
say "game window ${WW}x${WH}: the client area with a $((WH - 407)) px menu bar"
wait_for 5 "the title screen to hide" window_gone "$TITLE"

use_window "$GAME" 407
wait_for 5 "the pause icon" pause_shown
play_shown && fail "the play icon shows on a halted board"

# Halted: the boss stands still on its first frame for a while.
before=$(fingerprint 120 40 144 120)
sleep 0.5
[ "$(fingerprint 120 40 144 120)" = "$before" ] || fail "the board moves before P is pressed"
ship_at 168 || fail "the ship is not at its start"
