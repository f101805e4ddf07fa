#!/usr/bin/env bash
# The whole visit in xterm, on a virtual X server, with real X key events.
set -u
here=$(dirname "$0")
source "$here/tmux_helpers.bash"
source "$here/robust_helpers.bash"
source "$here/x_terminal_helpers.bash"
source "$here/x_terminal_visit.bash"
x_init "$1" "$2" xterm
x_terminal_visit

# A player whose xterm sends Alt as Esc already keeps that after the game:
# the setting is given back, not reset to xterm's default.
run_game meta
title_to_menu
keys Next Return
wait_until 20 file_present "$TMP/status" || fail "EXIT did not end the second run"
grep -qF '1 0 3 6 ; 1' "$TMP/modes.before" || fail "Alt-sends-Esc was not on before the second run: $(cat "$TMP/modes.before")"
expect_modes_back "EXIT with Alt sending Esc beforehand"
echo "PASS: xterm: title, menu keys, Ctrl-S and Alt-S, introduction keys, resize, bombs, pause, name entry, EXIT bytes, modes back, a setting of Alt kept"
