# Within a game the time of day the game reads stands still while the game
# is held, as its clock does (signals_held_clock.sh), and stays behind by
# the time held: nothing the game measures on the time of day (a race's
# words per minute, a wait of whole seconds) counts time the player did not
# see. Outside a game it catches up: the panel's clock shows the real time.
# Seen on the panel's clock (minutes only):
# - at the menu, held 10 s by Ctrl-Z across a minute's change, the game
#   comes back showing the new minute;
# - at a game's pause screen, held 10 s by Ctrl-Z and fg, then 10 s by a
#   terminal too small, across a minute's change, the game comes back still
#   showing the minute it was held in, and shows the next one 20 s after the
#   real clock does.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
put_paragraphs

start_shell
alternate_on() { [[ $(pane_format '#{alternate_on}') == 1 ]]; }
panel_clock() { text_at 1 21 8; }

reset_run_files
launch_program
skip_title_to_menu "the start"
clock_moved() { [[ $(panel_clock) != "$before" ]]; }
# Ctrl-Z, <seconds> stopped, then fg.
suspend_for() {
  tm send-keys -t ff C-z
  wait_until 5 program_stopped || fail "Ctrl-Z did not stop the program ($2)"
  sleep "$1"
  tm send-keys -t ff "fg" Enter
  wait_until 10 alternate_on || fail "fg did not bring the game back ($2)"
}

wait_second 50 52
before=$(panel_clock)
suspend_for 10 "at the menu"
wait_until 2 clock_moved ||
  fail "the menu's clock stayed behind after 10 s held across a minute's change: still '$before'"

tm send-keys -t ff Down Enter
wait_until 20 bomb_falls || fail "no bomb fell"
tm send-keys -t ff Escape
wait_until 5 screen_has "The game has been halted." || fail "Esc did not pause the game"
wait_second 45 47
before=$(panel_clock)
suspend_for 10 "at the pause screen"
tm resize-window -t ff -x 70 -y 20
wait_until 5 screen_has "enlarge" || fail "no notice at 70x20"
sleep 10
tm resize-window -t ff -x 80 -y 25
wait_until 10 screen_has "The game has been halted." || fail "the pause screen did not come back"
sleep 1
after=$(panel_clock)
[[ $after == "$before" ]] ||
  fail "the panel's clock went on while the game was held: '$before' before 20 s held across a minute's change, '$after' after"
# 20 s behind the real clock: the next minute shows some 20 s into it.
wait_until 30 clock_moved || fail "the panel's clock stood still after the game came back"
second=$(date +%-S)
((second >= 17 && second < 40)) ||
  fail "the panel's clock showed the next minute $second s into it, expected 20 s (the time held) behind the real clock"
kill -TERM "$(cat "$TMP/pid")"
wait_until 20 file_present "$TMP/status" || fail "SIGTERM did not end the program"
expect_terminal_restored "SIGTERM"
echo "PASS: the time of day catches up at the menu, and in a game stands still through Ctrl-Z and while the terminal is too small"
