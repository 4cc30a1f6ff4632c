#!/usr/bin/env bash
# Opening the "Game" menu halts play; leaving it without a choice keeps play halted until P.
source "$(dirname "$0")/lib.sh"

open_title
open_game
start_play

click_game_menu
wait_for 5 "the pause icon after opening the menu" pause_shown
say "the menu halted play"
key Escape
sleep 0.3
focus "$GAME"

# Halted: the boss stands still.
before=$(fingerprint 0 48 384 111)
sleep 0.4
[ "$(fingerprint 0 48 384 111)" = "$before" ] || fail "the board moves after the menu closed"
pause_shown || fail "leaving the menu resumed play"

key p
wait_for 5 "the play icon after P" play_shown
say "P resumed play"
game_running || fail "the game ended"
