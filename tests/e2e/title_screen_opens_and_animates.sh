#!/usr/bin/env bash
# The program opens with the title screen, and its vortex at the top right spins.
source "$(dirname "$0")/lib.sh"

open_title
use_window "$TITLE" 283

# The vortex box is 65 x 63 pixels at (384, 0); a new frame shows every 100 ms. Watched until it has
# changed 20 times: a sample can miss frames but never invent one, so the changes seen bound the frame
# time from above, and the time they took bounds it from below.
label=$(fingerprint 16 8 138 32)
read -r start end changes distinct < <(probe frames 20 6 384 0 65 63)
took=$(( end - start ))
say "the vortex changed $changes times in $took ms, showing $distinct different pictures"
[ "$changes" -ge 20 ] || fail "the vortex changed only $changes times in $took ms"
[ "$distinct" -ge 3 ] || fail "the vortex showed only $distinct different pictures"
[ "$took" -ge $(( (changes - 2) * 70 )) ] || fail "the vortex changed $changes times in $took ms, faster than every 100 ms"

# The rest of the screen stands still: the "Kelbrune" label at the top left does not change.
[ "$(fingerprint 16 8 138 32)" = "$label" ] || fail "the title's label changed while the vortex spun"
game_running || fail "the game ended"

# The title screen has no caption.
caption=$(xdotool getwindowname "$TITLE")
[ -z "${caption// /}" ] || fail "the title screen's caption is \"$caption\", not empty"
