#!/usr/bin/env bash
# The title screen's client area opens at (291, 259) on the screen and both boxes' at (156, 129), clear of
# the title's buttons; the game window opens in the middle of the screen. A box the player moved shows
# again where the player left it.
source "$(dirname "$0")/lib.sh"

# at ID X Y: the window's client area has its top left corner there (no window manager runs here).
at() { geometry "$1" && [ "$WX" -eq "$2" ] && [ "$WY" -eq "$3" ]; }

open_title
at "$TITLE" 291 259 || fail "the title screen opened at ($WX, $WY), not (291, 259)"
use_window "$TITLE" 283

click 324 252  # "About"
ABOUT=$(wait_window 10 about_box)
at "$ABOUT" 156 129 || fail "the about box opened at ($WX, $WY), not (156, 129)"
use_window "$ABOUT" 237
click 338 219  # "Cryptic Hints"
HINTS=$(wait_window 10 hints_box)
at "$HINTS" 156 129 || fail "the hints box opened at ($WX, $WY), not (156, 129)"
say "title screen and boxes where they belong"

# The player moves the about box away, closes both boxes, and opens the about box again.
click 325 211  # "Return to Abt."
wait_for 5 "the hints box to hide" window_gone "$HINTS"
timeout 5 xdotool windowmove --sync "$ABOUT" 500 600 || fail "the about box did not move within 5 s"
use_window "$ABOUT" 237
click 338 187  # "OK"
wait_for 5 "the about box to hide" window_gone "$ABOUT"
use_window "$TITLE" 283
click 324 252  # "About"
ABOUT=$(wait_window 10 about_box)
at "$ABOUT" 500 600 || fail "the about box came back at ($WX, $WY), not where the player left it (500, 600)"
say "a moved box shows again where the player left it"

# The game window is centred on the 1280 x 1024 screen.
open_game
geometry "$GAME" || fail "the game window is not shown"
dx=$(( 2 * WX + WW - 1280 )) dy=$(( 2 * WY + WH - 1024 ))
[ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ] || fail "the game window at ($WX, $WY), ${WW}x${WH}, is not centred"
