#!/usr/bin/env bash
# Opening the "Game" menu halts play; leaving it without a choice keeps play halted until P.
source "$(dirname "$0")/lib.sh"

open_title
open_game
start_play

click_game_menu
wait_for 5 "the pause icon after opening the menu" pause_shown
say "the menu halted play"
# P, which the menu does not use, is the menu's alone: play stays halted under it, longer than the half
# second that resuming waits before the board moves.
key p
probe frames 1 1 0 48 384 111 | { read -r _ _ moves _; [ "$moves" -eq 0 ]; } || fail "P on the open menu resumed play"
pause_shown || fail "P on the open menu took the pause icon away"
menu_open || fail "P closed the menu"
key Escape
wait_for 5 "the menu to close" eval '! menu_open'
focus "$GAME"

# Halted: the boss stands still, for many times its 16 ms step.
probe frames 1 0.5 0 48 384 111 | { read -r _ _ moves _; [ "$moves" -eq 0 ]; } ||
  fail "the board moves after the menu closed"
pause_shown || fail "leaving the menu resumed play"

key p
wait_for 5 "the play icon after P" play_shown
say "P resumed play"
game_running || fail "the game ended"
