#!/usr/bin/env bash
# The built program in a real terminal: it starts at 80x25, shows the menu,
# leaves through EXIT with status 0, writes its two data files, and gives the
# terminal back exactly as it found it.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
e2e_init "$@"
put_paragraphs

# The status file is written by the shell in the pane once the program ends;
# stty -a around it shows whether the terminal modes came back.
start_session 80 25 "stty -a >before.stty; sh -c 'echo \$\$ >pid; exec \"\$0\"' '$BIN'; echo \$? >status; stty -a >after.stty; exec sleep 120"

wait_until 20 screen_has PLAY || fail "the menu (PLAY) did not appear"
[[ $(pane_format '#{alternate_on}') == 1 ]] || fail "the game is not on the alternate screen"

# Down five times from the first item reaches EXIT; the keys arrive as one
# burst of type-ahead.
tm send-keys -t ff Down Down Down Down Down Enter
wait_until 20 file_present "$TMP/status" || fail "the program did not exit after EXIT"

status=$(cat "$TMP/status")
[[ $status == 0 ]] || fail "exit status $status, expected 0"
[[ $(file_size "$TMP/FF-C.TYP") == 10 ]] || fail "FF-C.TYP is $(file_size "$TMP/FF-C.TYP") bytes, expected 10"
[[ $(file_size "$TMP/FF-H0.TYP") == 432 ]] || fail "FF-H0.TYP is $(file_size "$TMP/FF-H0.TYP") bytes, expected 432"
wait_until 5 file_present "$TMP/after.stty" || fail "stty after the run failed"
cmp -s "$TMP/before.stty" "$TMP/after.stty" ||
  fail "terminal modes changed: $(diff "$TMP/before.stty" "$TMP/after.stty" | tr '\n' ' ')"
[[ $(pane_format '#{alternate_on}') == 0 ]] || fail "the alternate screen was not left"
[[ $(pane_format '#{cursor_flag}') == 1 ]] || fail "the cursor was left hidden"
echo "PASS: basic start and EXIT"
