# Ending a run from outside, in the middle of a game. Ctrl-C, Ctrl-\ (the
# byte 0x1C, SIGQUIT), SIGHUP and SIGTERM end it as EXIT would: both files
# saved with what the player changed (here the skill), the terminal given
# back as it was, status 128 + signal.
# Closing the terminal window saves the files too. A crash (SIGSEGV or
# SIGABRT sent from outside) gives the terminal back before the process dies
# of the signal.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
put_paragraphs

# A job-control shell, as a player has: Ctrl-C goes to the program's job.
start_shell

bar_on() { [[ $(cell_colors $((19 + $1)) 35) == *" 106" ]]; }

# Starts the program from the shell, sets the skill to Intermediate and
# starts a game; returns once a bomb falls.
start_game() {
  reset_run_files
  rm -f "$TMP/FF-C.TYP" "$TMP/FF-H0.TYP"
  # The subshell ignores Ctrl-\ as the interactive shell does, so that it
  # lives to write the status.
  launch_program "trap '' QUIT;"
  skip_title_to_menu "$1"
  tm send-keys -t ff Down Down Down Enter
  wait_until 5 text_is 1 42 "Intermediate" || fail "$1: CHANGE SKILL LEVEL did not take"
  tm send-keys -t ff Up Up
  wait_until 5 bar_on 2 || fail "$1: the bar did not reach PLAY"
  tm send-keys -t ff Enter
  wait_until 20 bomb_falls || fail "$1: no bomb fell"
}

ended_by() {
  local what=$1 want=$2
  wait_until 20 file_present "$TMP/status" || fail "$what: the program did not end"
  [[ $(cat "$TMP/status") == "$want" ]] || fail "$what: status $(cat "$TMP/status"), expected $want"
  expect_terminal_restored "$what"
}

for how in "Ctrl-C 130" "Ctrl-Backslash 131" "SIGHUP 129" "SIGTERM 143"; do
  read -r what status <<<"$how"
  start_game "$what"
  if [[ $what == Ctrl-C ]]; then
    tm send-keys -t ff C-c
  elif [[ $what == Ctrl-Backslash ]]; then
    tm send-keys -t ff -H 1c
  else
    kill -"${what#SIG}" "$(cat "$TMP/pid")"
  fi
  ended_by "$what during a game" "$status"
  [[ ! -s $TMP/stderr.txt ]] || fail "$what: the program printed: $(cat "$TMP/stderr.txt")"
  # The game in progress is not a finished game: the hall of fame stays
  # empty, but the skill the player chose is kept.
  [[ $(hex_of "$TMP/FF-C.TYP") == "00 00 01 00 02 00 00 00 02 00" ]] ||
    fail "$what: FF-C.TYP holds $(hex_of "$TMP/FF-C.TYP")"
  [[ $(file_size "$TMP/FF-H0.TYP") == 432 ]] || fail "$what: FF-H0.TYP is $(file_size "$TMP/FF-H0.TYP") bytes"
done

# Closing a terminal sends SIGHUP and, often, SIGTERM after it (the
# terminal's program, or the session ending), both before the game has
# begun to save: the second must not cut the save short. The game is held
# stopped while both arrive, so that it acts on neither before the other
# is there; the first acted on gives the status.
start_game "SIGHUP then SIGTERM"
pid=$(cat "$TMP/pid")
kill -STOP "$pid"
kill -HUP "$pid"
kill -TERM "$pid"
kill -CONT "$pid"
wait_until 20 file_present "$TMP/status" || fail "SIGHUP then SIGTERM: the program did not end"
[[ $(cat "$TMP/status") == 129 || $(cat "$TMP/status") == 143 ]] ||
  fail "SIGHUP then SIGTERM: status $(cat "$TMP/status")"
expect_terminal_restored "SIGHUP then SIGTERM"
[[ ! -s $TMP/stderr.txt ]] || fail "SIGHUP then SIGTERM: the program printed: $(cat "$TMP/stderr.txt")"
[[ $(hex_of "$TMP/FF-C.TYP") == "00 00 01 00 02 00 00 00 02 00" ]] ||
  fail "SIGHUP then SIGTERM: the options were not saved: FF-C.TYP holds '$(hex_of "$TMP/FF-C.TYP")'"
[[ $(file_size "$TMP/FF-H0.TYP") == 432 ]] || fail "SIGHUP then SIGTERM: FF-H0.TYP is $(file_size "$TMP/FF-H0.TYP") bytes"

# A crash: the terminal first, then the signal's own action (the shell sees
# the process killed by it: 128 + signal).
for how in "SEGV 139" "ABRT 134"; do
  read -r sig status <<<"$how"
  start_game "SIG$sig"
  kill -"$sig" "$(cat "$TMP/pid")"
  ended_by "SIG$sig" "$status"
done
tm kill-server >/dev/null 2>&1

# Closing the window: the terminal hangs up under the program, which saves
# as EXIT would and ends.
reset_run_files
rm -f "$TMP/FF-C.TYP" "$TMP/FF-H0.TYP"
start_session 80 25 "$(game_command .)"
skip_title_to_menu "window close"
tm send-keys -t ff Down Down Down Enter
wait_until 5 text_is 1 42 "Intermediate" || fail "window close: CHANGE SKILL LEVEL did not take"
pid=$(cat "$TMP/pid")
tm kill-pane -t ff
gone() { ! kill -0 "$pid" 2>/dev/null; }
wait_until 20 gone || fail "the program outlived its terminal"
[[ $(hex_of "$TMP/FF-C.TYP" 2>/dev/null) == "00 00 01 00 02 00 00 00 02 00" ]] ||
  fail "closing the terminal lost the options: FF-C.TYP holds '$(hex_of "$TMP/FF-C.TYP" 2>/dev/null)'"
[[ $(file_size "$TMP/FF-H0.TYP") == 432 ]] || fail "closing the terminal lost the hall of fame"
echo "PASS: Ctrl-C, SIGHUP and SIGTERM in a game, SIGHUP then SIGTERM, SIGSEGV and SIGABRT, closing the terminal"
