#!/usr/bin/env bash
# "E&xit" in the game menu covers the board with "Quitter." and ends the program, status 0, 2.5 s later.
source "$(dirname "$0")/lib.sh"

open_title
open_game

click_game_menu
sleep 0.3
chosen_at=$(elapsed)
key x  # the item's access key
wait_for 3 "the exit message" message_shown
say "Quitter. covers the board"
game_running || fail "the program ended before its message had shown"

wait_game_exit 10
took=$(( GAME_END_MS - chosen_at ))
say "the program ended $took ms after E&xit was chosen, status $GAME_STATUS"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS"
[ "$took" -ge 2400 ] && [ "$took" -le 4500 ] || fail "ended $took ms after E&xit, not about 2500"
