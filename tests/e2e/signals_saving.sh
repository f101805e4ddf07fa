# A save that has to wait: another game holds the folder's lock, so the save
# at the end of a run waits (up to two seconds) for it. The screen says that
# it is saving from before the wait, and however often Ctrl-C comes in that
# wait, the run still ends with both files written and the terminal given
# back: once for EXIT, once for a run ended by Ctrl-C itself.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
put_paragraphs

# A job-control shell, as a player has: Ctrl-C goes to the program's job.
start_shell

saving_shown() { text_is 25 71 "Saving..."; }
locker=""
release_lock() {
  if [[ -n $locker ]]; then kill "$locker" 2>/dev/null; wait "$locker" 2>/dev/null; fi
  locker=""
}
trap 'release_lock; e2e_cleanup' EXIT

# Starts the program, sets the skill to Intermediate (so that the options
# file shows whether this run saved it), then lets another game take the
# folder's lock.
start_run() {
  local what=$1
  reset_run_files
  rm -f "$TMP/FF-C.TYP" "$TMP/FF-H0.TYP"
  # The subshell ignores Ctrl-C, so that it lives to write the status of a
  # program that died of it.
  launch_program "trap '' INT;"
  skip_title_to_menu "$what"
  tm send-keys -t ff Down Down Down Enter
  wait_until 5 text_is 1 42 "Intermediate" || fail "$what: CHANGE SKILL LEVEL did not take"
  # One process holding the lock, so that killing it releases the lock.
  python3 -c 'import fcntl, os, sys, time
fcntl.flock(os.open(sys.argv[1], os.O_RDONLY), fcntl.LOCK_EX)
time.sleep(60)' "$TMP" &
  locker=$!
  held() { ! flock -n "$TMP" true; }
  wait_until 5 held || fail "$what: the test could not take the folder's lock"
}

# Three Ctrl-C a few tenths of a second apart, all inside the lock wait.
three_ctrl_c() {
  local i
  for i in 1 2 3; do
    tm send-keys -t ff C-c
    sleep 0.3
  done
}

saved_and_ended() {
  local what=$1 want=$2
  wait_until 20 file_present "$TMP/status" || fail "$what: the program did not end"
  [[ $(cat "$TMP/status") == "$want" ]] || fail "$what: status $(cat "$TMP/status"), expected $want"
  expect_terminal_restored "$what"
  [[ ! -s $TMP/stderr.txt ]] || fail "$what: the program printed: $(cat "$TMP/stderr.txt")"
  [[ $(hex_of "$TMP/FF-C.TYP") == "00 00 01 00 02 00 00 00 02 00" ]] ||
    fail "$what: the options were not saved: FF-C.TYP holds '$(hex_of "$TMP/FF-C.TYP")'"
  [[ $(file_size "$TMP/FF-H0.TYP") == 432 ]] || fail "$what: FF-H0.TYP is $(file_size "$TMP/FF-H0.TYP") bytes"
  release_lock
}

# EXIT: the save waits for the lock, saying so; the Ctrl-Cs wait for it.
start_run "EXIT"
tm send-keys -t ff PgDn Enter
wait_until 5 saving_shown || fail "EXIT: no 'Saving...' while the save waits for the lock: $(row_text 25)"
three_ctrl_c
file_present "$TMP/status" && fail "EXIT: the run ended before the lock wait was over"
saved_and_ended "EXIT with three Ctrl-C in the lock wait" 0

# Ctrl-C ends the run; its save waits for the lock, and the next two
# Ctrl-Cs do not cut it short.
start_run "Ctrl-C"
tm send-keys -t ff C-c
wait_until 5 saving_shown || fail "Ctrl-C: no 'Saving...' while the save waits for the lock: $(row_text 25)"
sleep 0.3
tm send-keys -t ff C-c
sleep 0.3
tm send-keys -t ff C-c
saved_and_ended "three Ctrl-C with the lock held" 130
echo "PASS: a save waiting for another game's lock says so, and Ctrl-C never cuts it short"
