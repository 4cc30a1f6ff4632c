#!/usr/bin/env bash
# Without a display the program stops at once with status 1 and one clear line, never with an abort.
source "$(dirname "$0")/lib.sh"

# expect_start_failure WHAT ENV...: runs the program, expecting it to refuse to start.
expect_start_failure() {
  local what=$1 status=0
  shift
  timeout 20 env "$@" "$QUARNIX" >"$E2E_TMP/out" 2>"$E2E_TMP/err" || status=$?
  say "$what: status $status, stderr: $(head -c 300 "$E2E_TMP/err")"
  [ "$status" -eq 1 ] || fail "$what: status $status, not 1 (134 is an abort, 124 a hang)"
  [ ! -s "$E2E_TMP/out" ] || fail "$what: wrote to stdout"
  grep -q '^quarnix: ' "$E2E_TMP/err" || fail "$what: no message of the program's own on stderr"
}

expect_start_failure "no DISPLAY" -u DISPLAY -u WAYLAND_DISPLAY
[ "$(wc -l <"$E2E_TMP/err")" -eq 1 ] || fail "no DISPLAY: the message is not one line"
grep -qi 'display' "$E2E_TMP/err" || fail "no DISPLAY: the message does not name the display"

# A display that no server answers: Qt adds its own lines, but the end is the same.
expect_start_failure "unreachable display" -u WAYLAND_DISPLAY DISPLAY=:9999
