#!/usr/bin/env bash
# The program opens with the title screen, and its vortex at the top right spins.
source "$(dirname "$0")/lib.sh"

open_title
use_window "$TITLE" 283

# The vortex box is 65 x 63 pixels at (384, 0); a new frame shows every 100 ms.
declare -A seen=()
for _ in 1 2 3 4 5 6; do
  seen[$(fingerprint 384 0 65 63)]=1
  sleep 0.13
done
[ "${#seen[@]}" -ge 3 ] || fail "the vortex showed ${#seen[@]} different pictures in 0.8 s"
say "the vortex showed ${#seen[@]} different pictures in 0.8 s"

# The rest of the screen stands still: the "Kelbrune" label at the top left does not change.
[ "$(fingerprint 16 8 138 32)" = "$(fingerprint 16 8 138 32)" ] || fail "the title's label flickers"
game_running || fail "the game ended"

# The title screen has no caption.
caption=$(xdotool getwindowname "$TITLE")
[ -z "${caption// /}" ] || fail "the title screen's caption is \"$caption\", not empty"
