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

# The time of day the game reads stands still while it is minimised, as its
# clock does, and then stays behind by the time it was held: nothing it
# measures on the time of day (a race's words per minute) counts time the
# player did not see. Seen on the panel's clock (minutes only): minimised
# for 20 s across a minute's change, the window comes back still showing
# the minute it was minimised in, for the 20 s it had left of it.
panel_clock() { window_text | sed -n 1p | cut -c21-28; }
second=$(date +%-S)
while ((second < 40 || second > 44)); do sleep 0.5; second=$(date +%-S); done
before=$(panel_clock)
minimise
sleep 20
restore
wait_until 5 window_has "EXIT" || fail "the menu did not come back after the window was restored"
sleep 0.5
after=$(panel_clock)
[[ $after == "$before" ]] ||
  fail "the panel's clock went on while minimised: '$before' before 20 s minimised across a minute's change, '$after' after (the time of day was not held)"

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
echo "PASS: minimised but mapped: keys typed meanwhile dropped, the time of day and a game held"
