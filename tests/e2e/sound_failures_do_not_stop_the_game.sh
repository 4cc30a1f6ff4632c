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
wait_for 30 "a flame to strike the ship" within 0.5 0 explosion_on_ship
say "a flame struck the ship"
sleep 1.5
play_shown || fail "play halted after the hit"
within 2 0.1 ship_at 168 || fail "the ship is gone after the hit"
before=$(fingerprint 0 48 384 111)
sleep 0.2
[ "$(fingerprint 0 48 384 111)" != "$before" ] || fail "the board stands still after the hit"
say "play goes on"

# The game still ends as usual.
click_game_menu
sleep 0.3
key x
wait_game_exit 10
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS"
