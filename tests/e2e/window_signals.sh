#!/usr/bin/env bash
# Ending the window's run from outside, in the middle of a game: Ctrl-C and
# Ctrl-\ typed in the terminal that started `fingerfall --window`, SIGHUP
# and SIGTERM sent by kill. Each ends it as EXIT would: both files saved in
# the current directory with what the player changed (the sound, here),
# nothing printed, status 128 + signal.
set -u
source "$(dirname "$0")/window_helpers.bash"
SCREEN=1280x1024 window_init "$@"

# The files as the headless machine saves them after the same keys (the
# game in progress adds nothing to the hall of fame).
mkdir -p "$TMP/expect"
"$CHECK" expect "$TMP/expect" "$SRC/data/FF-P0.TYP" space ctrl+s || fail "the headless run failed"
E=$TMP/expect

for how in "Ctrl-C 130" "Ctrl-Backslash 131" "SIGHUP 129" "SIGTERM 143"; do
  read -r what want <<<"$how"
  rm -rf "$TMP/run"
  mkdir -p "$TMP/run"
  start_game_in_terminal "$TMP/run" "$BIN" --window
  wait_until 40 window_has "Version 1.2" || fail "$what: the title screen did not appear"
  keys space
  wait_until 15 window_has "EXIT" || fail "$what: the menu did not appear"
  keys ctrl+s Down Return
  wait_until 15 window_has "Shields" || fail "$what: the game did not start"
  case $what in
    Ctrl-C) tm send-keys -t ff C-c ;;
    Ctrl-Backslash) tm send-keys -t ff -H 1c ;;
    *) kill -"${what#SIG}" "$GAME_PID" ;;
  esac
  wait_game 20
  [[ $STATUS == "$want" ]] || fail "$what: status $STATUS, expected $want"
  [[ ! -s $TMP/game.err ]] || fail "$what: the game printed: $(cat "$TMP/game.err")"
  for f in FF-C.TYP FF-H0.TYP; do
    [[ -f $TMP/run/$f ]] || fail "$what: $f was not saved"
    cmp -s "$TMP/run/$f" "$E/$f" ||
      fail "$what: $f holds $(od -An -tx1 "$TMP/run/$f" | head -1), not the headless $(od -An -tx1 "$E/$f" | head -1)"
  done
done
# Minimised, the game sleeps until an event with no time limit: a signal
# still wakes it, and it saves.
rm -rf "$TMP/run"
mkdir -p "$TMP/run"
start_game_in_terminal "$TMP/run" "$BIN" --window
wait_until 40 window_has "Version 1.2" || fail "minimised: the title screen did not appear"
keys space
wait_until 15 window_has "EXIT" || fail "minimised: the menu did not appear"
keys ctrl+s
expect_screen "$E/2.cells" "minimised: the menu after Ctrl-S" "$CLOCK"
"$CHECK" minimise "$WID" on || fail "cannot mark the window minimised"
sleep 0.5
kill -TERM "$GAME_PID"
wait_game 20
[[ $STATUS == 143 ]] || fail "SIGTERM while minimised: status $STATUS, expected 143"
for f in FF-C.TYP FF-H0.TYP; do
  cmp -s "$TMP/run/$f" "$E/$f" || fail "SIGTERM while minimised: $f was not saved as the headless run saves it"
done
echo "PASS: the window in a game: Ctrl-C, Ctrl-\\, SIGHUP and SIGTERM save both files, minimised too"
