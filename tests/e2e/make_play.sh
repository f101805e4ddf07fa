#!/usr/bin/env bash
# `make play` as the README gives it: the game in a play directory, and a
# run ended by Ctrl-C ends make quietly with the game's status (130), the
# files saved, rather than with make's own "Interrupt" error. EXIT ends it
# with status 0.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
command -v make >/dev/null 2>&1 || { echo "SKIP: make is not installed"; exit 0; }
# The program is built into games/ of the build directory.
BUILD=$(dirname "$BIN")
[[ -f $BUILD/CMakeCache.txt ]] || BUILD=$(dirname "$BUILD")

start_session 80 25 "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u MAKEOVERRIDES PS1='ff\$ ' bash --norc --noprofile -i"
wait_until 10 screen_has 'ff$' || fail "the shell did not start"

# make's stderr goes to a file; the subshell outlives the Ctrl-C (as the
# interactive shell would) to write the status. The player's make is not a
# sub-make: what `make test` passes down to the tests is dropped.
play() {
  rm -f "$TMP/status" "$TMP/make.err"
  tm send-keys -t ff "clear; cd '$SRC' && (trap : INT; stty -a >'$TMP/before.stty'; make play BUILD='$BUILD' PLAY='$TMP/play' 2>'$TMP/make.err'; echo \$? >'$TMP/status'; stty -a >'$TMP/after.stty')" Enter
  skip_title_to_menu "$1"
}

play "Ctrl-C"
tm send-keys -t ff C-c
wait_until 30 file_present "$TMP/status" || fail "Ctrl-C: make play did not end"
[[ $(cat "$TMP/status") == 130 ]] || fail "Ctrl-C: make play ended with status $(cat "$TMP/status"), expected 130"
[[ ! -s $TMP/make.err ]] || fail "Ctrl-C: make play printed: $(cat "$TMP/make.err")"
expect_terminal_restored "Ctrl-C under make play"
[[ $(file_size "$TMP/play/FF-C.TYP") == 10 ]] || fail "Ctrl-C: FF-C.TYP is $(file_size "$TMP/play/FF-C.TYP") bytes"
[[ $(file_size "$TMP/play/FF-H0.TYP") == 432 ]] || fail "Ctrl-C: FF-H0.TYP is $(file_size "$TMP/play/FF-H0.TYP") bytes"

play "EXIT"
tm send-keys -t ff PgDn Enter
wait_until 30 file_present "$TMP/status" || fail "EXIT: make play did not end"
[[ $(cat "$TMP/status") == 0 ]] || fail "EXIT: make play ended with status $(cat "$TMP/status"), expected 0"
[[ ! -s $TMP/make.err ]] || fail "EXIT: make play printed: $(cat "$TMP/make.err")"
echo "PASS: make play"
