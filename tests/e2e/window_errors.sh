#!/usr/bin/env bash
# Started from the desktop's menu there is no terminal to read an error on:
# a start-up that fails says what is wrong in a message box where one can be
# shown (no home folder; no paragraph file), as well as on stderr; with no
# display to connect to, stderr names the display. An XDG_DATA_HOME that is
# not there yet is no error: it is made.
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

# The home folder does not exist: never created, an error.
HOME=$TMP/missing XDG_DATA_HOME= launch "$BIN"
box_says "no home folder" "cannot keep the options and the hall of fame in $TMP/missing/.local/share/fingerfall"

# An XDG_DATA_HOME that does not exist yet is made, private, and the game
# starts there; a TERM ends it, saved.
start_game "$TMP/cwd" env XDG_DATA_HOME="$TMP/new/share" "$BIN"
wait_until 40 window_has "Version 1.2" || fail "a new XDG_DATA_HOME: the title screen did not appear"
kill -TERM "$GAME_PID"
wait_game 20
[[ $STATUS == 143 ]] || fail "a new XDG_DATA_HOME: status $STATUS: $(cat "$TMP/game.err")"
for made in new new/share new/share/fingerfall; do
  [[ $(stat -c %a "$TMP/$made") == 700 ]] || fail "a new XDG_DATA_HOME: $made is $(stat -c %a "$TMP/$made"), not 700"
done
[[ $(file_size "$TMP/new/share/fingerfall/FF-H0.TYP") == 432 ]] || fail "a new XDG_DATA_HOME: no hall of fame saved"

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
