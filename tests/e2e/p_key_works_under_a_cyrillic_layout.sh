#!/usr/bin/env bash
# With a Russian keyboard layout the P key types "з", and it is still the game's P: its release on the
# title screen opens the game, its press there starts play.
source "$(dirname "$0")/lib.sh"

command -v setxkbmap >/dev/null || { echo "SKIP: setxkbmap is not installed" >&2; exit 77; }
open_title
setxkbmap ru
focus "$TITLE"
key Cyrillic_ze
GAME=$(wait_window 10 game_window)
use_window "$GAME" 407
focus "$GAME"
wait_for 5 "the pause icon" pause_shown
say "the P key of a Russian layout opened the game"

key Cyrillic_ze
wait_for 5 "the play icon" play_shown
say "and started play"
