#!/usr/bin/env bash
# The window destroyed by another program (`xdotool windowclose`, a task
# manager's "destroy"), at the menu and halfway through a name entry. The
# connection to the display stays; the window's next requests are refused,
# which Xlib alone answers with "X Error of failed request: BadWindow" and
# status 1, nothing saved. Each ends the run as a hang-up does: both files
# saved, the letters typed so far as the name in the hall of fame, status
# 129, one line on stderr saying why, and no spinning on the way out.
set -u
source "$(dirname "$0")/window_helpers.bash"
# Every display at one step of the picture, quick to shoot.
SCREEN=1280x1024
window_init "$@"

export XDG_DATA_HOME=$TMP/xdg
DATA=$XDG_DATA_HOME/fingerfall
mkdir -p "$DATA" "$TMP/cwd"

destroyed() {
  ends_as_on_hang_up "$1" "fingerfall: the window was destroyed by another program" xdotool windowclose "$WID"
}

game_at_menu "the first game"
destroyed "destroyed at the menu"

rm -f "$DATA"/FF-[CH]*.TYP
game_at_menu "the second game"
play_to_name_entry
keys G O N
wait_until 15 window_has "GON" || fail "the name entry does not show the letters typed"
destroyed "destroyed in the name entry"
grep -qa "GON" "$DATA/FF-H0.TYP" || fail "the letters typed before the window went are not in the saved hall of fame"
echo "PASS: the window destroyed at the menu and in a name entry: both files saved, the letters typed kept"
