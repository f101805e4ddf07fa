#!/usr/bin/env bash
# The window's picture where the display is not the usual one: a server
# without shared memory (a display over the network is one), to which the
# changed rows go over the connection; and a screen of 30 bits (ten to a
# colour), whose pixels are not the raster's, each made for it as its row
# is scaled. On both the title, the menu and a move of its bar (a change of
# a few rows) show exactly the headless machine's cells.
set -u
source "$(dirname "$0")/window_helpers.bash"
window_init "$@"

mkdir -p "$TMP/cells"
"$CHECK" expect "$TMP/cells" "$SRC/data/FF-P0.TYP" space Down || fail "the headless run failed"
export XDG_DATA_HOME=$TMP/xdg
mkdir -p "$XDG_DATA_HOME/fingerfall" "$TMP/cwd"

# show <what>: the game from its title to the menu and a move of the bar.
show() {
  rm -f "$XDG_DATA_HOME"/fingerfall/FF-*.TYP
  start_game "$TMP/cwd" "$BIN"
  wait_until 40 window_has "Version 1.2" || fail "$1: the title screen did not appear"
  keys space
  expect_screen "$TMP/cells/1.cells" "$1: the menu" "$CLOCK"
  keys Down
  expect_screen "$TMP/cells/2.cells" "$1: the bar moved down" "$CLOCK"
  kill -TERM "$GAME_PID"
  wait_game 20
}

XVFB_ARGS="-extension MIT-SHM" start_display
show "no shared memory"
DEPTH=30 start_display
show "a 30-bit screen"
echo "PASS: the window's picture without shared memory and on a 30-bit screen"
