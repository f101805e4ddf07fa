#!/usr/bin/env bash
# Minimised as a compositing desktop minimises: the window stays mapped (and
# here keeps the keyboard) while the window manager marks it hidden
# (_NET_WM_STATE_HIDDEN, set here by window_check as a window manager sets
# it; SDL reports the window hidden and minimised). The game is held as when the window is
# unmapped (window_close.sh): keys typed meanwhile are dropped, and a game
# in play stands still however long the window stays minimised.
set -u
source "$(dirname "$0")/window_helpers.bash"
SCREEN=1280x1024 window_init "$@"

mkdir -p "$TMP/expect"
"$CHECK" expect "$TMP/expect" "$SRC/data/FF-P0.TYP" space Down || fail "the headless run failed"
E=$TMP/expect

export XDG_DATA_HOME=$TMP/xdg
mkdir -p "$XDG_DATA_HOME/fingerfall" "$TMP/cwd"
start_game "$TMP/cwd" "$BIN"
wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear"
keys space
expect_screen "$E/1.cells" "the menu" "$CLOCK"

minimise() { "$CHECK" minimise "$WID" on || fail "cannot mark the window minimised"; }
restore() { "$CHECK" minimise "$WID" off || fail "cannot mark the window restored"; }

# Two Downs typed while minimised, one after: the bar moves by one item.
# (The property change reaches the game before the keys: the X server sends
# events in the order it met their causes.)
minimise
keys Down Down
restore
keys Down
expect_screen "$E/2.cells" "the menu after Down, two more typed while minimised" "$CLOCK"

# Outside a game the time of day the game reads is the real one: minimised
# for 20 s across a minute's change at the menu, the window comes back
# showing the new minute. Within a game it stands still while the window is
# minimised, as the game's clock does, and then stays behind by the time it
# was held: nothing the game measures on the time of day (a race's words per
# minute) counts time the player did not see (at the pause screen below).
# Columns 21-28 of row 1, counted in characters (the row has box-drawing ones).
panel_clock() { window_text | sed -n 1p | python3 -c 'import sys; print(sys.stdin.readline()[20:28])'; }
wait_second 40 44
before=$(panel_clock)
minimise
sleep 20
restore
wait_until 5 window_has "EXIT" || fail "the menu did not come back after the window was restored"
moved_on() { [[ $(panel_clock) != "$before" ]]; }
wait_until 3 moved_on ||
  fail "the menu's clock stayed behind after 20 s minimised across a minute's change: still '$before'"

# A game minimised for longer than an untouched game lasts (its bombs land
# one by one until the shields are gone, in some 15 s): back on screen, it
# is still in play where it stood.
keys Return
wait_until 15 window_has "Shields" || fail "the game did not start"
bomb_falls() { window_text | sed -n '4,22p' | grep -qF '■'; }
wait_until 10 bomb_falls || fail "no bomb fell"
minimise
sleep 20
restore
wait_until 5 bomb_falls || fail "the game ran on while the window was minimised: no bomb falls after it came back"
window_has "Shields" || fail "the game is not in play after the window came back"

# In the game (at its pause screen), minimised across a minute's change: it
# comes back still showing the minute it was minimised in.
keys Escape
wait_until 5 window_has "The game has been halted." || fail "Esc did not pause the game"
wait_second 40 44
before=$(panel_clock)
minimise
sleep 20
restore
wait_until 5 window_has "The game has been halted." || fail "the pause screen did not come back"
sleep 1
after=$(panel_clock)
[[ $after == "$before" ]] ||
  fail "the panel's clock went on while the game was minimised: '$before' before 20 s across a minute's change, '$after' after (the time of day was not held)"
echo "PASS: minimised but mapped: keys typed meanwhile dropped, a game and its time of day held, the menu's time of day real"
