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

# Whole levels of two from the start, ş's the newest. Games started within
# the same three seconds of the day drop the same bombs, so PLAY is chosen
# at a time of day whose first bomb on the headless machine is ş's; the
# game's clock is moved to it by its time zone.
keys_from_start=$(((KEY + 1) / 2 * 2))
DATA=$TMP/xdg-play/fingerfall
mkdir -p "$DATA" "$TMP/headless"
cp "$SRC/data/FF-P$LAYOUT.TYP" "$DATA/"
# Turkish Q, colour, Beginner, sound off, the keys from the start.
printf "\\x$(printf %02x "$LAYOUT")\\x00\\x01\\x00\\x01\\x00\\x00\\x00\\x$(printf %02x "$keys_from_start")\\x00" >"$DATA/FF-C.TYP"
play_at=$(($(date +%s) + 20))  # when PLAY is to be chosen (UTC seconds)
now_of_day=$((play_at % 86400))
first_bomb() {
  rm -rf "$TMP/headless" && mkdir "$TMP/headless" && cp "$DATA"/* "$TMP/headless/" &&
    "$CHECK" first-bomb "$TMP/headless" "$1"
}
day=
for ((k = now_of_day / 3 + 1; k < now_of_day / 3 + 400; k++)); do
  if [[ $(first_bomb $((3 * k % 86400))) == "$COLUMN" ]]; then day=$((3 * k % 86400)); break; fi
done
[[ -n $day ]] || fail "no time of day drops ş's bomb first on the headless machine"
ahead=$(((day - now_of_day + 86400) % 86400))
export XDG_DATA_HOME=$TMP/xdg-play
start_game "$TMP/cwd" env TZ="$(printf 'FFT-%02d:%02d:%02d' $((ahead / 3600)) $((ahead / 60 % 60)) $((ahead % 60)))" "$BIN"
wait_until 15 window_has "Version 1.2" || fail "the title screen did not appear"
keys space
wait_until 10 window_has "EXIT" || fail "the menu did not appear"
(($(date +%s) < play_at)) || fail "the menu came after the planned start"
while (($(date +%s) < play_at)); do sleep 0.02; done
keys Down Return
# The banner names Ş as code page 857's glyphs draw it.
banner() { window_text | sed -n 12p | grep -q "New keys:.*Ş"; }
wait_until 10 banner || fail "the level that brings Ş did not start"
bomb_column() {
  window_text | sed -n '4,20p' | perl -CS -ne 'my $i = index($_, "\x{25A0}"); if ($i >= 0) { print $i + 1; exit }'
}
bomb_falls() { [[ -n $(bomb_column) ]]; }
wait_until 15 bomb_falls || fail "no bomb fell"
column=$(bomb_column)
[[ $column == "$COLUMN" ]] || fail "the first bomb fell in column $column, not in ş's ($COLUMN) as on the headless machine"
keys scedilla
wait_until 5 window_has "Score:  $((10 * keys_from_start)) " || fail "ş typed on its key did not shoot its bomb"
keys Escape
echo "PASS: window_turkish"
