#!/usr/bin/env bash
# The game in a real window under Xvfb, started as the desktop starts it (no
# terminal): real key events through the menu, the introduction's pages, a
# game and EXIT. Each screen that does not depend on time is compared pixel
# by pixel with the raster module drawing the headless machine's screen for
# the same keys; Esc acts at once (Esc and the next key stay two keys);
# Alt-Enter goes to full screen and back; both files are saved in the
# player's data folder with the bytes the headless run saved.
set -u
source "$(dirname "$0")/window_helpers.bash"
window_init "$@"

# The headless screens: after space (the menu), Enter (the introduction),
# F1 and F2 (its sections), Esc (the menu), Down (PLAY chosen), Alt-S.
mkdir -p "$TMP/expect"
"$CHECK" expect "$TMP/expect" "$SRC/data/FF-P0.TYP" space Return F1 F2 Escape Down alt+s ||
  fail "the headless run failed"
E=$TMP/expect

# The data folder exists and holds a paragraph file, which is read first.
export XDG_DATA_HOME=$TMP/xdg
DATA=$XDG_DATA_HOME/fingerfall
mkdir -p "$DATA" "$TMP/cwd"
cp "$SRC/data/FF-P0.TYP" "$DATA/"
start_game "$TMP/cwd" "$BIN"

wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear"
geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
# The largest whole multiple of 720x540 the 1600x1200 screen has room for.
[[ $geometry == 1440x1080 ]] || fail "the window is $geometry, expected 1440x1080 (4:3, two whole steps)"
keys space
expect_screen "$E/1.cells" "the menu" "$CLOCK"
keys Return
expect_screen "$E/2.cells" "the introduction's first page" "$CLOCK"
keys F1
expect_screen "$E/3.cells" "section one" "$CLOCK"
keys F2
expect_screen "$E/4.cells" "section two" "$CLOCK"
# Esc and Down in one burst: Esc leaves the introduction at once and Down
# then moves the bar; merged into one key, neither would happen.
xdotool key --delay 0 Escape Down
expect_screen "$E/6.cells" "the menu with PLAY chosen after Esc, Down" "$CLOCK"

keys alt+s
expect_screen "$E/7.cells" "the menu after Alt-S" "$CLOCK"

# Alt-Enter: full screen, the picture the largest 4:3 the screen holds (all
# of a 4:3 screen); again: back to the window.
keys alt+Return
is_size() { [[ $(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p') == "$1" ]]; }
wait_until 10 is_size 1600x1200 || fail "Alt-Enter: the window did not fill the screen"
expect_screen "$E/7.cells" "full screen" "$CLOCK"
[[ $("$CHECK" rect "$TMP/match.xwd") == "0 0 1600 1200" ]] ||
  fail "full screen: the picture is at $("$CHECK" rect "$TMP/match.xwd")"
keys alt+Return
wait_until 10 is_size 1440x1080 || fail "Alt-Enter again: the window did not come back to 1440x1080"
expect_screen "$E/7.cells" "back from full screen" "$CLOCK"

# A game: PLAY, then keys that are on no bomb's key (Q is not among the
# first level's keys): each costs a shield, so the game ends in seconds.
keys Return
wait_until 15 window_has "Shields" || fail "the game did not start"
for ((i = 0; i < 80; i++)); do
  window_has "GAME  OVER" && break
  keys q
  sleep 0.2
done
wait_until 60 window_has "(Please press the space bar to continue.)" || fail "the game did not end in its report"
keys space
wait_until 20 window_has "EXIT" || fail "the menu did not come back after the game"
keys Next Return
wait_game 20
[[ $STATUS == 0 ]] || fail "EXIT: status $STATUS, expected 0"

# Both files in the data folder, none in the directory it was started in,
# with the headless run's bytes (the same options; no name entered).
[[ -z $(ls -A "$TMP/cwd") ]] || fail "files were left in the starting directory: $(ls -A "$TMP/cwd")"
for f in FF-C.TYP FF-H0.TYP; do
  cmp -s "$DATA/$f" "$E/$f" || fail "$f: $(od -An -tx1 "$DATA/$f" | head -2) differs from the headless $(od -An -tx1 "$E/$f" | head -2)"
done
# The game's line in the data folder's history too, which --progress from
# the starting directory finds and names.
[[ $(wc -l <"$DATA/fingerfall-history-us.tsv") == 2 ]] ||
  fail "the history does not hold the one game: $(head -c 300 "$DATA/fingerfall-history-us.tsv" 2>&1)"
progress=$(cd "$TMP/cwd" && "$BIN" --progress </dev/null 2>&1)
grep -qF "$DATA/fingerfall-history-us.tsv: 1 game" <<<"$progress" || fail "--progress did not read it: $progress"
echo "PASS: the window: menu, introduction, Esc, Alt-S, Alt-Enter, a game, EXIT"
