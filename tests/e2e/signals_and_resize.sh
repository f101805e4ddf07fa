#!/usr/bin/env bash
# The program under a job-control shell: shrinking the terminal freezes the
# game behind a notice until the size is back; Ctrl-Z gives the terminal back
# to the shell and fg brings the game back whole, taking keys; SIGTERM ends a run as
# EXIT does (data files saved, terminal restored) with status 128 + 15.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
e2e_init "$@"
put_paragraphs

start_shell
# The job is the program alone (sh execs it), as when a player starts it, so
# the shell reports a stop only once the program itself has stopped. When it
# stops, the shell runs on: the status is then 148 and stty shows the modes
# the program gave back.
tm send-keys -t ff "stty -a >before.stty; sh -c 'echo \$\$ >pid; exec \"\$0\"' '$BIN'; echo \$? >status; stty -a >after.stty" Enter
wait_until 20 screen_has PLAY || fail "the menu (PLAY) did not appear"
wait_until 5 file_present "$TMP/pid" || fail "no pid"
pid=$(cat "$TMP/pid")

# Smaller than 80x25: the notice, and the game's picture gone.
tm resize-window -t ff -x 70 -y 20
wait_until 10 screen_has "enlarge" || fail "no notice after shrinking to 70x20"
screen_has PLAY && fail "the game was drawn into a terminal that is too small"
kill -0 "$pid" 2>/dev/null || fail "the program ended when the terminal shrank"
tm resize-window -t ff -x 80 -y 25
wait_until 10 screen_has PLAY || fail "the menu did not come back at 80x25"
screen_has "enlarge" && fail "the notice stayed after the size came back"

# Ctrl-Z: the shell's screen and modes, then fg: the game again.
tm send-keys -t ff C-z
wait_until 10 screen_has "Stopped" || fail "Ctrl-Z did not stop the program"
[[ $(pane_format '#{alternate_on}') == 0 ]] || fail "the alternate screen was kept while stopped"
[[ $(pane_format '#{cursor_flag}') == 1 ]] || fail "the cursor was left hidden while stopped"
wait_until 5 file_present "$TMP/after.stty" || fail "stty while stopped failed"
[[ $(cat "$TMP/status") == 148 ]] || fail "status $(cat "$TMP/status") when stopped, expected 148"
cmp -s "$TMP/before.stty" "$TMP/after.stty" ||
  fail "terminal modes while stopped differ: $(diff "$TMP/before.stty" "$TMP/after.stty" | tr '\n' ' ')"
rm -f "$TMP/status" "$TMP/after.stty"
tm send-keys -t ff "fg; echo \$? >status; stty -a >after.stty" Enter
wait_until 10 screen_has PLAY || fail "the menu did not come back after fg"
[[ $(pane_format '#{alternate_on}') == 1 ]] || fail "the alternate screen was not re-entered after fg"

# Keys still arrive raw and unbuffered after all that: EXIT is taken.
tm send-keys -t ff Down Down Down Down Down Enter
wait_until 20 file_present "$TMP/status" || fail "the program did not take EXIT after fg"
[[ $(cat "$TMP/status") == 0 ]] || fail "status $(cat "$TMP/status") after EXIT, expected 0"
wait_until 5 file_present "$TMP/after.stty" || fail "stty after the run failed"
cmp -s "$TMP/before.stty" "$TMP/after.stty" ||
  fail "terminal modes changed: $(diff "$TMP/before.stty" "$TMP/after.stty" | tr '\n' ' ')"

# A second run ended by SIGTERM saves its files as EXIT would.
rm -f "$TMP/FF-C.TYP" "$TMP/FF-H0.TYP" "$TMP/status" "$TMP/pid" "$TMP/before.stty" "$TMP/after.stty"
tm send-keys -t ff "clear; stty -a >before.stty; sh -c 'echo \$\$ >pid; exec \"\$0\"' '$BIN'; echo \$? >status; stty -a >after.stty" Enter
wait_until 20 screen_has PLAY || fail "the menu (PLAY) did not appear in the second run"
wait_until 5 file_present "$TMP/pid" || fail "no pid"
kill -TERM "$(cat "$TMP/pid")"
wait_until 20 file_present "$TMP/status" || fail "the program did not end on SIGTERM"
status=$(cat "$TMP/status")
[[ $status == 143 ]] || fail "status $status after SIGTERM, expected 143"
[[ $(file_size "$TMP/FF-C.TYP") == 10 ]] || fail "FF-C.TYP is $(file_size "$TMP/FF-C.TYP") bytes after SIGTERM, expected 10"
[[ $(file_size "$TMP/FF-H0.TYP") == 432 ]] || fail "FF-H0.TYP is $(file_size "$TMP/FF-H0.TYP") bytes after SIGTERM, expected 432"
wait_until 5 file_present "$TMP/after.stty" || fail "stty after the run failed"
cmp -s "$TMP/before.stty" "$TMP/after.stty" ||
  fail "terminal modes changed after SIGTERM: $(diff "$TMP/before.stty" "$TMP/after.stty" | tr '\n' ' ')"
[[ $(pane_format '#{alternate_on}') == 0 ]] || fail "the alternate screen was not left"
[[ $(pane_format '#{cursor_flag}') == 1 ]] || fail "the cursor was left hidden"
echo "PASS: resize, suspend, EXIT after fg, SIGTERM"
