#!/usr/bin/env bash
# The window on national keyboards, with the X keymap set as a desktop sets
# it (setxkbmap) and keys sent as real X events: a first run (no options
# file) starts on the desktop's layout, German under `de`, Swiss French under
# `ch` variant `fr`, Brazilian under `br`, Belgian under `be`, Canadian French
# under `ca`, Danish under `dk`, Norwegian under `no` and French under `fr`;
# on French, é typed on its own key (the key 2) reaches the game as code page
# 437's 0x82, saved in a name in French's FF-H5.TYP, and shoots É's bomb.
set -u
source "$(dirname "$0")/window_helpers.bash"
SCREEN=800x600 window_init "$@"
command -v setxkbmap >/dev/null || fail "setxkbmap (x11-xkb-utils) is needed"

# first_run <xkb layout> <paragraph file> [<xkb variant>]: the data folder
# holds only the paragraph file; the game is started as the desktop starts it.
first_run() {
  setxkbmap -layout "$1" -variant "${3:-}" || fail "setxkbmap -layout $1 -variant ${3:-} failed"
  export XDG_DATA_HOME=$TMP/xdg-$1${3:+-$3}
  DATA=$XDG_DATA_HOME/fingerfall
  mkdir -p "$DATA" "$TMP/cwd"
  cp "$SRC/data/$2" "$DATA/"
  start_game "$TMP/cwd" "$BIN"
  wait_until 40 window_has "Version 1.2" || fail "$1: the title screen did not appear"
  keys space
  wait_until 20 window_has "EXIT" || fail "$1: the menu did not appear"
}
options_layout() { od -An -tx1 -N2 "$DATA/FF-C.TYP" | tr -d ' \n'; }

# German: Y and Z swapped, ö ä ü and ß where the U.S. keyboard has ; ' [ -.
[[ -f $SRC/data/FF-P4.TYP ]] || fail "no German paragraph file"
first_run de FF-P4.TYP
keys Next Return
wait_game 20
[[ $STATUS == 0 ]] || fail "de: EXIT: status $STATUS"
[[ $(options_layout) == 0400 ]] || fail "a first run under the German keymap plays layout $(options_layout), not 4 (German)"

# Swiss French: Swiss German's keys but è é à where it has ü ö ä, the
# variant of the desktop's ch layout; nearest to it are Swiss German and
# German, which a first run must not take for it.
[[ -f $SRC/data/FF-P11.TYP ]] || fail "no Swiss French paragraph file"
first_run ch FF-P11.TYP fr
keys Next Return
wait_game 20
[[ $STATUS == 0 ]] || fail "ch(fr): EXIT: status $STATUS"
[[ $(options_layout) == 0b00 ]] || fail "a first run under the Swiss French keymap plays layout $(options_layout), not 11 (Swiss French)"

# Brazilian ABNT2: ç and the dead keys where Portuguese has others, and /
# on the twelfth key of the bottom row.
[[ -f $SRC/data/FF-P14.TYP ]] || fail "no Brazilian paragraph file"
first_run br FF-P14.TYP
keys Next Return
wait_game 20
[[ $STATUS == 0 ]] || fail "br: EXIT: status $STATUS"
[[ $(options_layout) == 0e00 ]] || fail "a first run under the Brazilian keymap plays layout $(options_layout), not 14 (Brazilian)"

# Belgian and Canadian French are neighbours of French and of the U.S.
# keyboard, and Danish and Norwegian of Swedish (they differ by æ and ø, in
# code page 865): each plays its own layout.
for desktop in "be FF-P12.TYP 0c00" "ca FF-P15.TYP 0f00" "dk FF-P16.TYP 1000" "no FF-P17.TYP 1100"; do
  read -r xkb file want <<<"$desktop"
  [[ -f $SRC/data/$file ]] || fail "no paragraph file $file"
  first_run "$xkb" "$file"
  keys Next Return
  wait_game 20
  [[ $STATUS == 0 ]] || fail "$xkb: EXIT: status $STATUS"
  [[ $(options_layout) == "$want" ]] || fail "a first run under the $xkb keymap plays layout $(options_layout), not $want"
done

# French: a game on its first level (F and J), lost to keys on no bomb's key
# (x is no key of the first levels); the name entry takes é from its key.
[[ -f $SRC/data/FF-P5.TYP ]] || fail "no French paragraph file"
first_run fr FF-P5.TYP
keys Down Return
wait_until 15 window_has "Level 1.  New keys:  F J" || fail "fr: the first level did not start"
bomb_falls() { window_text | sed -n '4,19p' | grep -qF '■'; }
for ((try = 0; try < 10; try++)); do
  wait_until 10 bomb_falls || fail "fr: no bomb fell"
  keys f j
  wait_until 3 window_has "Score:  20 " && break
done
window_has "Score:  20 " || fail "fr: no bomb was hit"
for ((i = 0; i < 80; i++)); do
  window_has "GAME  OVER" && break
  keys x
  sleep 0.2
done
wait_until 60 window_has "(Please press the space bar to continue.)" || fail "fr: the game did not end in its report"
keys space
wait_until 20 window_has "You made it into the hall of fame." || fail "fr: the name entry did not open"
# Z (Shift and the key right of Tab on French), o, and é: the key 2,
# unshifted.
keys Z o eacute Return
wait_until 10 window_has "Zoé" || fail "fr: the hall of fame does not show the name typed"
keys Next Return
wait_game 20
[[ $STATUS == 0 ]] || fail "fr: EXIT: status $STATUS"
[[ $(options_layout) == 0500 ]] || fail "a first run under the French keymap plays layout $(options_layout), not 5 (French)"
name=$(od -An -v -tx1 -N16 "$DATA/FF-H5.TYP" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[[ $name == "5a 6f 82 20 20 20 20 20 20 20 20 20 20 20 20 20" ]] ||
  fail "fr: the name is saved as $name, not as code page 437 (é 82)"
# French with ten levels' keys from the start (22 keys, É the newest): é,
# typed on its key, shoots its bomb; É's key is the digit row's third cell,
# column 14 + 4 x 2.
window_first_bomb_game fr 5 22 22 "Level 11\.  New keys:  P É"
keys eacute
wait_until 5 window_has "Score:  220 " || fail "fr: é did not shoot its bomb (22 keys: 220 points)"
keys Escape
echo "PASS: window_layouts"
