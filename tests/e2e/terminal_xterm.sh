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
# A stop the game did not ask for (kill -STOP) on the way: on resumption
# it leaves and re-enters its modes, so what is saved stays the player's.
run_game meta
title_to_menu
kill -STOP "$(cat "$TMP/pid")"
sleep 0.3
kill -CONT "$(cat "$TMP/pid")"
wait_until 10 screen_has EXIT || fail "the menu was not redrawn after kill -STOP and -CONT"
keys Next Return
wait_until 20 file_present "$TMP/status" || fail "EXIT did not end the second run"
grep -qF '1 0 3 6 ; 1' "$TMP/modes.before" || fail "Alt-sends-Esc was not on before the second run: $(cat "$TMP/modes.before")"
expect_modes_back "EXIT with Alt sending Esc beforehand"
# Ctrl-Z gives the player's Alt back while the game is stopped (Alt-S then
# reaches the shell as "ó"), fg takes it again (Alt-S as Esc s switches the
# sound), and after EXIT the modes are the player's, not the game's.
run_game suspend
title_to_menu
sent_last() { [[ $(hex_of "$TMP/keys.in") == *"$1" ]]; }
keys ctrl+z
wait_until 10 file_present "$TMP/stopped" || fail "Ctrl-Z did not stop the game"
keys alt+s
wait_until 5 sent_last "c3 b3" || fail "while the game was stopped, Alt-S did not send ó"
echo go >"$TMP/resume"
wait_until 10 screen_has EXIT || fail "fg did not bring the game back"
sound=$(text_at 1 58 1)
keys alt+s
wait_until 5 sent_last "1b 73" || fail "after fg, Alt-S was not sent as Esc s"
sound_changed() { [[ $(text_at 1 58 1) != "$sound" ]]; }
wait_until 5 sound_changed || fail "after fg, Alt-S did not switch the sound"
keys Next Return
wait_until 20 file_present "$TMP/status" || fail "EXIT did not end the resumed game"
[[ $(cat "$TMP/status") == 0 ]] || fail "EXIT after fg: status $(cat "$TMP/status")"
# The "ó" typed while stopped was echoed on the shell's screen: the cursor
# is one further on, so only the modes are compared here.
wait_until 20 file_present "$TMP/finished" || fail "the runner did not finish after fg"
modes_only() { sed 's/033 \[ [0-9 ]*; [0-9 ]*$//' "$1"; }
[[ $(modes_only "$TMP/modes.after") == "$(modes_only "$TMP/modes.before")" ]] ||
  fail "after Ctrl-Z, fg and EXIT the modes differ: before $(cat "$TMP/modes.before"), after $(cat "$TMP/modes.after")"
cmp -s "$TMP/before.stty" "$TMP/after.stty" || fail "after Ctrl-Z, fg and EXIT the terminal modes changed"

echo "PASS: xterm: title, menu keys, Ctrl-S and Alt-S, introduction keys, resize, bombs, pause, name entry, EXIT bytes, modes back, a setting of Alt kept through kill -STOP and -CONT, Ctrl-Z and fg"
