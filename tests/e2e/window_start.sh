#!/usr/bin/env bash
# The window as a desktop starts and shows it: the title at once, and the
# start-up keys (M for monochrome, Space to skip the title) typed while it
# shows taken, as a terminal player types them ahead; the menu entry's "Play in
# Monochrome" action; the entry passes desktop-file-validate; the window's
# own icon; the pointer hidden while the player types (shown again when the
# mouse moves, up or down as well as across); the focus lost in a game
# pauses it as Esc does.
set -u
source "$(dirname "$0")/window_helpers.bash"
SCREEN=1280x1024 window_init "$@"

mkdir -p "$TMP/mono" "$TMP/colour"
"$CHECK" expect "$TMP/mono" "$SRC/data/FF-P0.TYP" ahead:m ahead:space || fail "the headless run failed"
"$CHECK" expect "$TMP/colour" "$SRC/data/FF-P0.TYP" space Down Return || fail "the headless run failed"
export XDG_DATA_HOME=$TMP/xdg
mkdir -p "$XDG_DATA_HOME/fingerfall" "$TMP/cwd"
# Each run starts as the first, with no files saved by the one before.
fresh() { rm -f "$XDG_DATA_HOME"/fingerfall/FF-*.TYP; }

# The title as soon as the window shows (nothing but it is drawn before
# the menu); M and Space typed while it shows: the menu at once, in
# monochrome.
fresh
start_game "$TMP/cwd" "$BIN"
title_up() { shot "$TMP/title.xwd" && (($("$CHECK" lit "$TMP/title.xwd") > 0)); }
wait_until 10 title_up || fail "the window stayed black: no title"
"$CHECK" text "$TMP/title.xwd" | grep -qF "PLAY" && fail "the menu came before the title"
xdotool key --delay 40 m space
expect_screen "$TMP/mono/0.cells" "M and Space typed while the title showed" "$CLOCK"

# The window's icon: the project's, 64x64, for task bars.
read -r w h opaque <<<"$("$CHECK" icon "$WID")"
[[ $w == 64 && $h == 64 ]] || fail "the window's icon is ${w}x${h}, expected 64x64"
((opaque > 500)) || fail "the window's icon has $opaque opaque pixels: not the project's"
kill -TERM "$GAME_PID"
wait_game 20

# The menu entry: valid, one main category, and its monochrome action runs
# the game in monochrome (the title, then Space: the menu in monochrome).
if command -v desktop-file-validate >/dev/null 2>&1; then
  report=$(desktop-file-validate "$SRC/data/fingerfall.desktop" 2>&1)
  [[ -z $report ]] || fail "desktop-file-validate: $report"
fi
exec_line=$(sed -n '/^\[Desktop Action monochrome\]/,/^\[/ s/^Exec=//p' "$SRC/data/fingerfall.desktop")
[[ $exec_line == "fingerfall "* ]] || fail "no monochrome action in the menu entry (Exec: '$exec_line')"
read -ra action <<<"${exec_line#fingerfall }"
fresh
start_game "$TMP/cwd" "$BIN" "${action[@]}"
wait_until 40 window_has "Version 1.2" || fail "the monochrome action: the title screen did not appear"
keys space
expect_screen "$TMP/mono/0.cells" "the monochrome action's menu" "$CLOCK"
kill -TERM "$GAME_PID"
wait_game 20

# In colour, the pointer over the window: shown until a key is typed, then
# hidden; shown again when the mouse moves, down as well as across.
fresh
start_game "$TMP/cwd" "$BIN"
wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear"
eval "$(xdotool getwindowgeometry --shell "$WID")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
pointer_is() { [[ $("$CHECK" pointer) == "$1" ]]; }
wait_until 5 pointer_is shown || fail "the pointer over the window is hidden before any key"
keys space
expect_screen "$TMP/colour/1.cells" "the menu" "$CLOCK"
wait_until 5 pointer_is hidden || fail "the pointer still shows after a key was typed"
xdotool mousemove_relative 0 5
wait_until 5 pointer_is shown || fail "the pointer did not come back when the mouse moved down"
# A key that types nothing (the menu stays as it is) hides it again.
keys shift
wait_until 5 pointer_is hidden || fail "the pointer still shows after Shift was pressed"
xdotool mousemove_relative 5 0
wait_until 5 pointer_is shown || fail "the pointer did not come back when the mouse moved across"

# In a game, the focus taken away: the game pauses as Esc pauses it; given
# back, a key resumes it.
keys Down Return
wait_until 15 window_has "Shields" || fail "the game did not start"
"$CHECK" unfocus || fail "cannot take the focus"
wait_until 10 window_has "The game has been halted." || fail "the game did not pause when the window lost the focus"
xdotool windowfocus --sync "$WID"
keys Right
pause_gone() { ! window_has "The game has been halted."; }
wait_until 10 pause_gone || fail "a key did not resume the game paused by the focus lost"
kill -TERM "$GAME_PID"
wait_game 20
echo "PASS: start-up keys, the monochrome action, the icon, the pointer, the pause on focus loss"
