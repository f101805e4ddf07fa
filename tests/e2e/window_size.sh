#!/usr/bin/env bash
# The window's size on a 1920x1080 desktop whose window manager frames each
# window: the first window is the largest whole step of 720x540 that fits
# with its frame (1440x1080 would push the bottom rows off the screen: one
# step); resized (as a maximise does), the picture is the largest 4:3 that
# fits; the window asks to be no smaller than 720x540 (below one step the
# glyphs would lose rows and columns).
set -u
source "$(dirname "$0")/window_helpers.bash"
SCREEN=1920x1080 WM_BORDER=4 window_init "$@"

mkdir -p "$TMP/expect"
"$CHECK" expect "$TMP/expect" "$SRC/data/FF-P0.TYP" space || fail "the headless run failed"
E=$TMP/expect
export XDG_DATA_HOME=$TMP/xdg
mkdir -p "$XDG_DATA_HOME/fingerfall" "$TMP/cwd"
start_game "$TMP/cwd" "$BIN"
wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear"
size() { xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p'; }
[[ $(size) == 720x540 ]] || fail "the first window is $(size) on a 1920x1080 screen with a 4-pixel frame, expected 720x540"
keys space
expect_screen "$E/1.cells" "the menu" "$CLOCK"

# Resized to 1900x1000 (all on the screen, as a maximise leaves it): the
# picture 1333x999, centred.
xdotool windowmove --sync "$WID" 0 0
xdotool windowsize "$WID" 1900 1000
is_size() { [[ $(size) == "$1" ]]; }
wait_until 10 is_size 1900x1000 || fail "the window did not take 1900x1000 (it is $(size))"
expect_screen "$E/1.cells" "the menu at 1900x1000" "$CLOCK"
rect=$("$CHECK" rect "$TMP/match.xwd")
[[ $rect == "283 0 1333 999" ]] || fail "at 1900x1000 the picture is at $rect, expected 283 0 1333 999 (the largest 4:3)"

# No smaller than 720x540: what the window asks of the window manager,
# which keeps it when the player drags a corner.
[[ $("$CHECK" minimum "$WID") == "720 540" ]] ||
  fail "the window's smallest size is $("$CHECK" minimum "$WID"), expected 720 540"
kill -TERM "$GAME_PID"
wait_game 20
echo "PASS: the first size fits the frame, a resized window shows the largest 4:3, no smaller than 720x540"
