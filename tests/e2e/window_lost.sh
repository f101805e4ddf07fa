#!/usr/bin/env bash
# The display lost under the window. The X server ends just after a game
# took the player's name into the hall of fame, halfway through a name
# entry, and while the window is minimised; the window is killed from
# outside as xkill does it (the X server drops the game's connection). Each
# ends the run as a hang-up does: both files saved, the name (as far as it
# was typed) in the hall of fame, status 129, and one line on stderr saying
# why, where Xlib alone would print "X connection ... broken" and end with
# status 1, nothing saved. Nor does the game spin on the dead connection on
# its way out.
set -u
source "$(dirname "$0")/window_helpers.bash"
# Every display at one step of the picture, quick to shoot.
SCREEN=1280x1024
window_init "$@"

export XDG_DATA_HOME=$TMP/xdg
DATA=$XDG_DATA_HOME/fingerfall
mkdir -p "$DATA" "$TMP/cwd"

# lose <what> <command...>: the display or window taken away by the
# command.
lose() {
  local what=$1
  shift
  ends_as_on_hang_up "$what" "fingerfall: the connection to the display was lost" "$@"
}

# ---- A name taken into the hall of fame, then the X server gone ----
game_at_menu "the first game"
play_to_name_entry
keys L O S T
keys Return
wait_until 15 window_has "LOST" || fail "the hall of fame does not show the name"
wait_until 15 window_has "EXIT" || fail "the menu did not come back after the name entry"
lose "the X server gone" stop_display
grep -qa "LOST" "$DATA/FF-H0.TYP" || fail "the name entered is not in the saved hall of fame"

# ---- The X server gone halfway through a name entry ----
# The letters typed so far are the name, as on a hang-up in the terminal.
rm -f "$DATA"/FF-[CH]*.TYP
start_display
game_at_menu "the second game"
play_to_name_entry
keys H A L
wait_until 15 window_has "HAL" || fail "the name entry does not show the letters typed"
lose "the X server gone in the name entry" stop_display
grep -qa "HAL" "$DATA/FF-H0.TYP" || fail "the letters typed before the X server went are not in the saved hall of fame"

# ---- The window killed from outside ----
rm -f "$DATA"/FF-[CH]*.TYP
start_display
game_at_menu "the third game"
keys Down Return
wait_until 15 window_has "Shields" || fail "the game did not start again"
lose "the window killed" xdotool windowkill "$WID"
# ---- The X server gone while the window is minimised ----
# The game sleeps then with no time limit, until the connection says
# something: its end says enough.
rm -f "$DATA"/FF-[CH]*.TYP
stop_display
start_display
game_at_menu "the fourth game"
"$CHECK" minimise "$WID" on || fail "cannot mark the window minimised"
sleep 0.5
lose "the X server gone while minimised" stop_display
echo "PASS: the display lost under the window: the X server gone after a name entry, halfway through one and while minimised, the window killed: both files saved, no spinning"
