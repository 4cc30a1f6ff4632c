#!/usr/bin/env bash
# With no font at all (fontconfig given an empty configuration) every window still shows and works.
source "$(dirname "$0")/lib.sh"

cat >"$E2E_TMP/fonts.conf" <<'XML'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig></fontconfig>
XML
open_title FONTCONFIG_FILE="$E2E_TMP/fonts.conf"
open_game
start_play

open_game_menu
wait_for 5 "the pause icon after opening the menu" pause_shown
key x
wait_message 5 "the exit message"
wait_game_exit 10
[ "$GAME_STATUS" -eq 0 ] || fail "exit status $GAME_STATUS"
say "the game ran and ended without fonts"
