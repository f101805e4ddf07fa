#!/usr/bin/env bash
# The window at its idle menu, against the terminal version at the same menu,
# and then in a game (PLAY, nothing typed, the bombs falling and landing):
# CPU and wake-ups of the whole process (all threads), taken from /proc. The window runs under Xvfb with a small window manager
# (evilwm), the terminal version in tmux at 80x25; both with the sound
# through SDL's dummy driver, so that no sound card is needed.
#
#   bench/window_idle.sh        prints a Markdown table
#
# Environment: FF_BUILD (build folder, default build-perf, built as Release
# if the game is missing), IDLE_S and PLAY_S (seconds measured at the menu
# and in play, default 30 and 10).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
BUILD=${FF_BUILD:-$ROOT/build-perf}
IDLE_S=${IDLE_S:-30}
PLAY_S=${PLAY_S:-10}
if [ ! -x "$BUILD/fingerfall" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$BUILD" --target fingerfall >/dev/null
fi
GAME=$(cd "$BUILD" && pwd)/fingerfall
WORK=$(mktemp -d /tmp/ff-window-idle-XXXXXX)
SOCK=ffidle-$$
T() { tmux -L "$SOCK" -f /dev/null "$@"; }
PIDS=()
cleanup() {
  T kill-server 2>/dev/null || true
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy

# The sum over all tasks of on-CPU nanoseconds and context switches.
totals() {
  local t ns n k v rest sum_ns=0 sum_sw=0
  for t in /proc/"$1"/task/*; do
    read -r ns _ <"$t/schedstat" 2>/dev/null || continue
    n=0
    while read -r k v rest; do
      case $k in voluntary_ctxt_switches: | nonvoluntary_ctxt_switches:) n=$((n + v)) ;; esac
    done <"$t/status"
    sum_ns=$((sum_ns + ns))
    sum_sw=$((sum_sw + n))
  done
  echo "$sum_ns $sum_sw"
}

# measure PID SECONDS: "CPU% wake-ups/s" over that many seconds.
measure() {
  local a b
  a=$(totals "$1")
  sleep "$2"
  b=$(totals "$1")
  awk -v a="$a" -v b="$b" -v s="$2" 'BEGIN {
    split(a, x, " "); split(b, y, " ");
    printf "%.4f %.1f", (y[1] - x[1]) / (s * 1e9) * 100, (y[2] - x[2]) / s }'
}

# Started without a terminal, the window keeps its files in the player's
# data folder: a fresh one here.
export XDG_DATA_HOME=$WORK/data
mkdir -p "$XDG_DATA_HOME/fingerfall" "$WORK/window" "$WORK/terminal"
cp "$ROOT/data/FF-P0.TYP" "$XDG_DATA_HOME/fingerfall/"
cp "$ROOT/data/FF-P0.TYP" "$WORK/terminal/"

# ---- The window ----
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
PIDS+=($!)
while [ ! -s "$WORK/display" ]; do sleep 0.05; done
export DISPLAY=:$(cat "$WORK/display")
evilwm --bw 0 --fn fixed >/dev/null 2>&1 &
PIDS+=($!)
sleep 0.3
(cd "$WORK/window" && exec "$GAME" --window </dev/null >/dev/null 2>&1) &
WPID=$!
PIDS+=($WPID)
sleep 2
WID=$(xdotool search --name "Fingerfall Touch-Typing" | head -1)
xdotool windowfocus "$WID"
xdotool key space
sleep 4  # the greeting's notes, then the menu waits
read -r wcpu wwake <<<"$(measure "$WPID" "$IDLE_S")"
xdotool key Down Return
sleep 3
read -r wpcpu wpwake <<<"$(measure "$WPID" "$PLAY_S")"

# ---- The terminal ----
T new-session -d -x 80 -y 25 -s ff -c "$WORK/terminal" "exec env -u DISPLAY '$GAME'"
TPID=$(T display-message -p -t ff '#{pane_pid}')
sleep 2
T send-keys -t ff Space
sleep 4
read -r tcpu twake <<<"$(measure "$TPID" "$IDLE_S")"
T send-keys -t ff Down Enter
sleep 3
read -r tpcpu tpwake <<<"$(measure "$TPID" "$PLAY_S")"

cat <<TABLE
| idle at the menu, ${IDLE_S} s | window | terminal | window beyond terminal |
| --- | --- | --- | --- |
| CPU, % of one core | $wcpu | $tcpu | $(awk -v a="$wcpu" -v b="$tcpu" 'BEGIN { printf "%.4f", a - b }') |
| wake-ups a second | $wwake | $twake | $(awk -v a="$wwake" -v b="$twake" 'BEGIN { printf "%.1f", a - b }') |

| in play, ${PLAY_S} s | window | terminal |
| --- | --- | --- |
| CPU, % of one core | $wpcpu | $tpcpu |
| wake-ups a second | $wpwake | $tpwake |
TABLE
