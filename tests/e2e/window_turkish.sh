#!/usr/bin/env bash
# The window on a Turkish desktop, the X keymap set as a desktop sets it
# (setxkbmap tr) and keys sent as real X events: a first run starts on
# Turkish Q, and ş typed on its own key reaches the game as code page 857's
# byte and shoots its bomb, drawn in that page's glyphs. Skipped until
# Turkish Q is one of the game's layouts.
set -u
source "$(dirname "$0")/window_helpers.bash"
SCREEN=800x600 window_init "$@"
command -v setxkbmap >/dev/null || fail "setxkbmap (x11-xkb-utils) is needed"
found=$("$CHECK" key tr "ş")
case $? in
  0) ;;
  1) echo "SKIP: no layout 'tr' yet: this test runs once it is one of the game's layouts"; exit 77 ;;
  *) fail "Turkish Q has no key for ş" ;;
esac
read -r LAYOUT KEY COLUMN PAGE <<<"$found"
[[ $PAGE == 857 ]] || fail "Turkish Q is in code page $PAGE, not 857"
[[ -f $SRC/data/FF-P$LAYOUT.TYP ]] || fail "no paragraph file FF-P$LAYOUT.TYP"
export WINDOW_PAGE=$PAGE
setxkbmap -layout tr || fail "setxkbmap -layout tr failed"
options_layout() { od -An -tu2 -N2 "$DATA/FF-C.TYP" | tr -d ' \n'; }

# A first run (the data folder holds only the paragraph file): the desktop's
# Turkish keyboard gives Turkish Q, kept in the options.
export XDG_DATA_HOME=$TMP/xdg-first
DATA=$XDG_DATA_HOME/fingerfall
mkdir -p "$DATA" "$TMP/cwd"
cp "$SRC/data/FF-P$LAYOUT.TYP" "$DATA/"
start_game "$TMP/cwd" "$BIN"
wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear"
keys space
wait_until 20 window_has "EXIT" || fail "the menu did not appear"
keys Next Return
wait_game 20
[[ $STATUS == 0 ]] || fail "EXIT: status $STATUS"
[[ $(options_layout) == "$LAYOUT" ]] || fail "a first run under the Turkish keymap plays layout $(options_layout), not $LAYOUT"

# Whole levels of two from the start, ş's the newest; the banner names Ş as
# code page 857's glyphs draw it.
keys_from_start=$(((KEY + 1) / 2 * 2))
window_first_bomb_game tr "$LAYOUT" "$keys_from_start" "$COLUMN" "New keys:.*Ş"
keys scedilla
wait_until 5 window_has "Score:  $((10 * keys_from_start)) " || fail "ş typed on its key did not shoot its bomb"
keys Escape
echo "PASS: window_turkish"
