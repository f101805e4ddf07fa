#!/usr/bin/env bash
# The window on Greek and on Russian, layouts in code pages of their own
# (737 and 866): the menu, the introduction's first page and its home-row
# diagram, each compared pixel by pixel with the raster module drawing the
# headless machine's screen for the same keys in the layout's page. A layout
# that is not one of the game's yet is skipped, saying so; the test is
# skipped when neither is.
set -u
source "$(dirname "$0")/window_helpers.bash"
window_init "$@"

shown=0
for name in gr ru; do
  if ! found=$("$CHECK" layout "$name"); then
    echo "SKIP: no layout '$name' yet: its screenshots are taken once it is one of the game's layouts"
    continue
  fi
  read -r number page <<<"$found"
  [[ -f $SRC/data/FF-P$number.TYP ]] || fail "no paragraph file FF-P$number.TYP for $name"
  WINDOW_PAGE=$page

  # The headless screens: after space (the menu), Enter (the introduction)
  # and space (its page with the home row's diagram).
  E=$TMP/expect-$name
  mkdir -p "$E"
  "$CHECK" expect "$E" "$SRC/data/FF-P$number.TYP" space Return space || fail "$name: the headless run failed"

  export XDG_DATA_HOME=$TMP/xdg-$name
  mkdir -p "$XDG_DATA_HOME/fingerfall" "$TMP/cwd"
  cp "$SRC/data/FF-P$number.TYP" "$XDG_DATA_HOME/fingerfall/"
  start_game "$TMP/cwd" "$BIN" --layout "$name"
  wait_until 40 window_has "Version 1.2" || fail "$name: the title screen did not appear"
  keys space
  expect_screen "$E/1.cells" "$name: the menu" "$CLOCK"
  keys Return
  expect_screen "$E/2.cells" "$name: the introduction's first page" "$CLOCK"
  keys space
  expect_screen "$E/3.cells" "$name: the home row's diagram" "$CLOCK"
  keys Escape
  wait_until 20 window_has "EXIT" || fail "$name: Esc did not return to the menu"
  keys Next Return
  wait_game 20
  [[ $STATUS == 0 ]] || fail "$name: EXIT: status $STATUS"
  shown=$((shown + 1))
done
if ((shown == 0)); then
  echo "SKIP: neither Greek nor Russian is one of the game's layouts yet"
  exit 77
fi
echo "PASS: window_shots_national"
