#!/usr/bin/env bash
# Sounds that cannot play change nothing of the game: the eye still arms the invincibility and a flame
# that strikes the ship leaves it in play.
#   no-sounds-folder: the program copied to a folder without its "sounds" beside it
#   unknown-audio-driver: SDL asked for an audio driver that does not exist
source "$(dirname "$0")/lib.sh"

case "${2:-}" in
  no-sounds-folder)
    copy_without_sounds
    open_title
    ;;
  unknown-audio-driver)
    open_title SDL_AUDIODRIVER=no-such-driver
    ;;
  *) fail "unknown case '${2:-}'" ;;
esac

open_game
click_eye
start_play

# The first flame reaches the ship in the middle some 8 s into play: the explosion shows over the ship
# (for 100 ms when the sound fails at once), and the invincible ship stays in play.
appears 30 EXPLOSION_ON_SHIP || fail "no flame struck the ship within 30 s"
say "a flame struck the ship"
wait_for 5 "the explosion to go" eval '! explosion_on_ship'
play_shown || fail "play halted after the hit"
within 2 0.1 ship_at 168 || fail "the ship is gone after the hit"
board_moves 3 || fail "the board stands still after the hit"
say "play goes on"

# The game still ends as usual.
open_game_menu
key x
wait_game_exit 10
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS"
