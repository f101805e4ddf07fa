#!/usr/bin/env bash
# The whole visit in urxvt, on a virtual X server, with real X key events.
set -u
here=$(dirname "$0")
source "$here/tmux_helpers.bash"
source "$here/robust_helpers.bash"
source "$here/x_terminal_helpers.bash"
source "$here/x_terminal_visit.bash"
x_init "$1" "$2" urxvt
x_terminal_visit
echo "PASS: urxvt: title, menu keys, Ctrl-S and Alt-S, introduction keys, resize, bombs, pause, name entry, EXIT bytes, modes back"
