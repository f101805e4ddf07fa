#!/usr/bin/env bash
# The display lost under the window. The X server ends just after a game
# took the player's name into the hall of fame, and while the window is
# minimised; the window is killed from outside as xkill does it (the X
# server drops the game's connection). Each
# ends the run as a hang-up does: both files saved, the name in the hall of
# fame, status 129, and one line on stderr saying why, where Xlib alone
# would print "X connection ... broken" and end with status 1, nothing saved.
set -u
source "$(dirname "$0")/window_helpers.bash"
# Every display at one step of the picture, quick to shoot.
SCREEN=1280x1024
window_init "$@"

export XDG_DATA_HOME=$TMP/xdg
DATA=$XDG_DATA_HOME/fingerfall
mkdir -p "$DATA" "$TMP/cwd"

ended_as_hang_up() {
  local what=$1
  wait_game 20
  [[ $STATUS == 129 ]] || fail "$what: status $STATUS, expected 129 (stderr: $(cat "$TMP/game.err"))"
  [[ $(cat "$TMP/game.err") == "fingerfall: the connection to the display was lost" ]] ||
    fail "$what: stderr says: $(cat "$TMP/game.err")"
  [[ $(file_size "$DATA/FF-C.TYP") == 10 ]] || fail "$what: FF-C.TYP was not saved"
  [[ $(file_size "$DATA/FF-H0.TYP") == 432 ]] || fail "$what: FF-H0.TYP was not saved"
}

# ---- A name taken into the hall of fame, then the X server gone ----
start_game "$TMP/cwd" "$BIN"
wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear"
keys space
wait_until 15 window_has "EXIT" || fail "the menu did not appear"
keys Down Return
wait_until 15 window_has "Shields" || fail "the game did not start"
# One hit scores: at a falling bomb (F or J, the first level's keys) both
# are typed; the wrong one only costs half a block.
bomb_falls() { window_text | sed -n '4,22p' | grep -qF '■'; }
scored() { window_text | sed -n 1p | grep -qF "Score:  20"; }
for ((try = 0; try < 10; try++)); do
  wait_until 10 bomb_falls || fail "no bomb fell"
  keys f j
  wait_until 3 scored && break
done
scored || fail "no bomb was hit"
# Then keys on no bomb's key, each a lost half block, until the game is over.
for ((i = 0; i < 80; i++)); do
  window_has "GAME  OVER" && break
  keys q
  sleep 0.2
done
wait_until 60 window_has "(Please press the space bar to continue.)" || fail "the game did not end in its report"
keys space
wait_until 15 window_has "You made it into the hall of fame" || fail "the name entry did not open"
keys L O S T
keys Return
wait_until 15 window_has "LOST" || fail "the hall of fame does not show the name"
wait_until 15 window_has "EXIT" || fail "the menu did not come back after the name entry"
stop_display
ended_as_hang_up "the X server gone"
grep -qa "LOST" "$DATA/FF-H0.TYP" || fail "the name entered is not in the saved hall of fame"

# ---- The window killed from outside ----
rm -f "$DATA"/FF-[CH]*.TYP
start_display
start_game "$TMP/cwd" "$BIN"
wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear again"
keys space
wait_until 15 window_has "EXIT" || fail "the menu did not appear again"
keys Down Return
wait_until 15 window_has "Shields" || fail "the game did not start again"
xdotool windowkill "$WID"
ended_as_hang_up "the window killed"
# ---- The X server gone while the window is minimised ----
# The game sleeps then with no time limit, until the connection says
# something: its end says enough.
rm -f "$DATA"/FF-[CH]*.TYP
stop_display
start_display
start_game "$TMP/cwd" "$BIN"
wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear a third time"
keys space
wait_until 15 window_has "EXIT" || fail "the menu did not appear a third time"
"$CHECK" minimise "$WID" on || fail "cannot mark the window minimised"
sleep 0.5
stop_display
ended_as_hang_up "the X server gone while minimised"
echo "PASS: the display lost under the window: the X server gone after a name entry and while minimised, the window killed: both files saved"
