#!/usr/bin/env bash
# The window's save waiting for another game's lock: it says "Saving..." from
# before the wait, and SIGINTs that come meanwhile wait for it; EXIT then ends
# with both files written and status 0.
set -u
source "$(dirname "$0")/window_helpers.bash"
SCREEN=1280x1024 window_init "$@"

unset XDG_DATA_HOME
export HOME=$TMP/home
DATA=$HOME/.local/share/fingerfall
mkdir -p "$HOME" "$TMP/cwd"
start_game "$TMP/cwd" "$BIN"
wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear"
keys space
wait_until 15 window_has "EXIT" || fail "the menu did not appear"
[[ -d $DATA ]] || fail "$DATA was not created"

# Another game holds the data folder's lock, in one process so that killing
# it releases the lock.
python3 -c 'import fcntl, os, sys, time
fcntl.flock(os.open(sys.argv[1], os.O_RDONLY), fcntl.LOCK_EX)
time.sleep(60)' "$DATA" &
LOCKER=$!
trap 'kill "$LOCKER" 2>/dev/null; window_cleanup' EXIT
held() { ! flock -n "$DATA" true; }
wait_until 5 held || fail "the test could not take the folder's lock"

keys Next Return
wait_until 5 window_has "Saving..." || fail "no 'Saving...' while the save waits for the lock"
for i in 1 2 3; do
  kill -INT "$GAME_PID"
  sleep 0.3
done
kill -0 "$GAME_PID" 2>/dev/null || fail "the run ended before the lock wait was over"
wait_game 20
[[ $STATUS == 0 ]] || fail "EXIT with the lock held: status $STATUS, expected 0: $(cat "$TMP/game.err")"
[[ $(file_size "$DATA/FF-C.TYP") == 10 ]] || fail "FF-C.TYP is $(file_size "$DATA/FF-C.TYP") bytes"
[[ $(file_size "$DATA/FF-H0.TYP") == 432 ]] || fail "FF-H0.TYP is $(file_size "$DATA/FF-H0.TYP") bytes"
echo "PASS: the window's save waiting for a lock says so and is not cut short"
