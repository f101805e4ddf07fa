#!/usr/bin/env bash
# Started from the desktop's menu there is no terminal to read an error on:
# a start-up that fails says what is wrong in a message box where one can be
# shown (no data folder; no paragraph file), as well as on stderr; with no
# display to connect to, stderr names the display.
set -u
source "$(dirname "$0")/window_helpers.bash"
SCREEN_SIZE=1280x1024
SCREEN=$SCREEN_SIZE window_init "$@"
mkdir -p "$TMP/cwd"

# box_says <what> <stderr text>: a box comes up over the desktop (the box
# is the only thing on the screen: it lights it), the reason is on stderr,
# and the box's OK (Return, the pointer over the box, centred on the
# screen) ends the run, status 1.
box_up() { xwd -root -silent >"$TMP/root.xwd" && (($("$CHECK" lit "$TMP/root.xwd") > 1000)); }
box_says() {
  local what=$1 text=$2
  wait_until 20 box_up || fail "$what: no message box appeared"
  grep -qF -- "$text" "$TMP/game.err" || fail "$what: stderr does not say '$text': $(cat "$TMP/game.err")"
  local w h
  read -r w h <<<"${SCREEN_SIZE/x/ }"
  xdotool mousemove $((w / 2)) $((h / 2))
  sleep 0.3
  xdotool key Return
  wait_game 10
  [[ $STATUS == 1 ]] || fail "$what: status $STATUS after the box, expected 1"
}
launch() {
  (cd "$TMP/cwd" && exec "$@" </dev/null >"$TMP/game.out" 2>"$TMP/game.err") &
  GAME_PID=$!
}

# The data folder's parent does not exist: never created, an error.
XDG_DATA_HOME=$TMP/missing/share launch "$BIN"
box_says "no data folder" "cannot keep the options and the hall of fame in"

# No paragraph file anywhere (the program copied away from its data).
mkdir -p "$TMP/alone/games" "$TMP/xdg/fingerfall"
cp "$BIN" "$TMP/alone/games/"
XDG_DATA_HOME=$TMP/xdg launch "$TMP/alone/games/fingerfall"
box_says "no paragraph file" "File not found"

# A display nobody serves: stderr names it.
DISPLAY=:9$RANDOM launch "$BIN"
wait_game 20
[[ $STATUS == 1 ]] || fail "no display: status $STATUS, expected 1"
grep -qE "cannot connect to the display :9[0-9]+" "$TMP/game.err" ||
  fail "no display: stderr does not name the display: $(cat "$TMP/game.err")"
echo "PASS: start-up failures in a box where one can be shown, the display named"
