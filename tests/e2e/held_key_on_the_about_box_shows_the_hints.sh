#!/usr/bin/env bash
# Return on the about box's "Cryptic Hints", or Escape, its Cancel button, shows the hints box, which
# takes the focus. Held past the keyboard's repeat delay, the key's repeats there must not click its one
# button, which would hide it again: a held key clicks only in the window that took its press.
source "$(dirname "$0")/lib.sh"
held=${2:?usage: $0 <path to quarnix> Return|Escape}

open_title
xset r rate 200 40  # repeats 0.2 s after the press, 40 a second
use_window "$TITLE" 283
click 324 252  # "About"
ABOUT=$(wait_window 10 about_box)
focus "$ABOUT"
[ "$held" = Escape ] || key Tab  # from "OK" to "Cryptic Hints"

xdotool keydown "$held"
HINTS=$(wait_window 10 hints_box)
say "the hints box shows while $held is held"
keep_holding "$held" 1000 "the hints box hid while $held was held" window_shown "$HINTS"

# Input is handled in order: once New Game has opened the game window, every repeat has been handled.
use_window "$TITLE" 283
click 244 252  # "New Game"
wait_window 10 game_window >/dev/null
window_shown "$HINTS" || fail "a repeat of $held hid the hints box"
say "the hints box stayed through the repeats of $held"
