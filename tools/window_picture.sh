#!/usr/bin/env bash
# Draws docs/window.png, the README's picture of the window: the game under
# Xvfb at its first step (720x540): the title screen, drawn in the code
# page's block and shade characters.
# Needs what the window tests need, and ImageMagick's convert for the PNG.
#   tools/window_picture.sh [build-dir]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
SRC=$ROOT
SCREEN=1280x1024
source "$ROOT/tests/e2e/window_helpers.bash"
window_init "$BUILD/fingerfall" "$ROOT"
export XDG_DATA_HOME=$TMP/xdg
mkdir -p "$XDG_DATA_HOME/fingerfall"
cp "$ROOT/data/FF-P0.TYP" "$XDG_DATA_HOME/fingerfall/"
start_game "$TMP" "$BIN"
wait_until 20 window_has "Version 1.2" || fail "no title screen"
sleep 1.5
shot "$TMP/window.xwd"
convert "xwd:$TMP/window.xwd" "$ROOT/docs/window.png"
echo "docs/window.png written"
