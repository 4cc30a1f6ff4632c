#!/usr/bin/env bash
# "E&xit" in the game menu covers the board with "Quitter." and ends the program, status 0, 2.5 s later.
source "$(dirname "$0")/lib.sh"

open_title
open_game

open_game_menu
chosen_at=$(elapsed)
key x  # the item's access key
wait_message 5 "its message"
shown_from=$WITHIN_FROM shown_by=$WITHIN_BY
say "Quitter. covers the board"

wait_game_exit 15
say "the program ended, status $GAME_STATUS"
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS"
# The wait starts once E&xit is handled, and the message shows at its start: it must show for most of the
# 2.5 s, and the program must not linger.
[ $(( GAME_END_MS - chosen_at )) -ge 2400 ] || fail "ended at most $(( GAME_END_MS - chosen_at )) ms after E&xit"
[ $(( GAME_END_MS - shown_from )) -ge 2000 ] || fail "ended at most $(( GAME_END_MS - shown_from )) ms after its message showed"
[ $(( GAME_ALIVE_MS - shown_by )) -le 6000 ] || fail "ran on for $(( GAME_ALIVE_MS - shown_by )) ms after its message showed"
