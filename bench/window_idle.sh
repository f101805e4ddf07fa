#!/usr/bin/env bash
# The window against the terminal version in three states: the idle main
# menu, a game (PLAY, nothing typed: the bombs fall and land) and the pause
# screen of that game (Esc: two dashes sweep, a picture every frame). Each
# is counted with the display server that shows it: the window with Xvfb
# (a small window manager, evilwm, beside it), the terminal version with
# the tmux server. CPU (on-CPU time of all threads, from
# /proc/PID/task/*/schedstat) and wake-ups (context switches, voluntary and
# involuntary, of all threads) are taken over a window of seconds, the two
# programs in turn, ROUNDS times, so that a machine whose speed drifts
# charges both alike; each figure is the median of the rounds with the
# smallest beside it. Play is one window for all the programs at once (a
# game with nothing typed ends too soon for rounds). Both play with the sound through SDL's dummy driver,
# so that no sound card is needed (the terminal's note of the menu opens it
# as the window's does). The window opens at two steps, 1440x1080, on a
# 1600x1200 screen (WINDOW_SCREEN for another).
#
#   bench/window_idle.sh        prints a Markdown table
#
# Environment: FF_BUILD (build folder, default build-perf, built as Release
# every time), IDLE_S and PAUSE_S (seconds a round, default 10 and 10),
# PLAY_S (seconds of play, default 8), ROUNDS (default 3), WINDOW_SCREEN (default 1600x1200), VS
# (another fingerfall, whose window is measured too, in the same rounds, on
# an X server of its own).
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
BUILD=${FF_BUILD:-$ROOT/build-perf}
IDLE_S=${IDLE_S:-10}
PLAY_S=${PLAY_S:-8}
PAUSE_S=${PAUSE_S:-10}
ROUNDS=${ROUNDS:-3}
SCREEN=${WINDOW_SCREEN:-1600x1200}
VS=${VS:-}
"$ROOT/tools/ensure-packages.sh" xvfb xdotool evilwm tmux >&2
# Built every time (a no-op when it is up to date): a stale program is
# never measured.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFF_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target fingerfall >/dev/null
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

# measure SECONDS PID SERVER_PID: "cpu% wakeups/s server_cpu% server_wakeups/s".
measure() {
  local a b c d
  a=$(totals "$2")
  c=$(totals "$3")
  sleep "$1"
  b=$(totals "$2")
  d=$(totals "$3")
  awk -v a="$a" -v b="$b" -v c="$c" -v d="$d" -v s="$1" 'BEGIN {
    split(a, x, " "); split(b, y, " "); split(c, p, " "); split(d, q, " ");
    printf "%.4f %.1f %.4f %.1f\n", (y[1] - x[1]) / (s * 1e9) * 100, (y[2] - x[2]) / s,
      (q[1] - p[1]) / (s * 1e9) * 100, (q[2] - p[2]) / s }'
}

# open_window NAME GAME: GAME's window on an X server of its own (so that
# no other window takes its focus: a game paused by that is not a game);
# NAME_PID, NAME_SERVER and NAME_DISPLAY name its process, its Xvfb and
# its display.
open_window() {
  local name=$1 game=$2 wid= i xpid gpid display
  mkdir -p "$WORK/$name/data/fingerfall"
  cp "$ROOT/data/FF-P0.TYP" "$WORK/$name/data/fingerfall/"
  Xvfb -displayfd 3 -screen 0 "${SCREEN}x24" -nolisten tcp 3>"$WORK/$name/display" 2>/dev/null &
  xpid=$!
  PIDS+=($xpid)
  while [ ! -s "$WORK/$name/display" ]; do sleep 0.05; done
  display=:$(cat "$WORK/$name/display")
  DISPLAY=$display evilwm --bw 0 --fn fixed >/dev/null 2>&1 &
  PIDS+=($!)
  sleep 0.3
  # Started without a terminal, the window keeps its files in the player's
  # data folder: a fresh one here.
  (cd "$WORK/$name" && DISPLAY=$display XDG_DATA_HOME=$WORK/$name/data exec "$game" --window </dev/null >/dev/null 2>&1) &
  gpid=$!
  PIDS+=($gpid)
  for ((i = 0; i < 200; ++i)); do
    [ -z "$wid" ] || break
    wid=$(DISPLAY=$display xdotool search --name "Fingerfall Touch-Typing" 2>/dev/null | head -1) || true
    sleep 0.05
  done
  [ -n "$wid" ] || { echo "no window" >&2; exit 1; }
  DISPLAY=$display xdotool windowfocus --sync "$wid"
  printf -v "${name}_PID" %s "$gpid"
  printf -v "${name}_SERVER" %s "$xpid"
  printf -v "${name}_DISPLAY" %s "$display"
  WSIZE=$(DISPLAY=$display xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
}
# keys NAME KEY...: typed into that program (xdotool names).
keys() {
  local name=$1
  shift
  if [ "$name" = terminal ]; then
    local k
    for k in "$@"; do
      case $k in space) k=Space ;; Return) k=Enter ;; esac
      T send-keys -t ff "$k"
    done
  else
    local display=${name}_DISPLAY
    DISPLAY=${!display} xdotool key "$@"
  fi
}

PROGRAMS=(window)
open_window window "$GAME"
if [ -n "$VS" ]; then
  PROGRAMS+=(vs)
  open_window vs "$VS"
fi

# ---- The terminal ----
mkdir -p "$WORK/terminal"
cp "$ROOT/data/FF-P0.TYP" "$WORK/terminal/"
T new-session -d -x 80 -y 25 -s ff -c "$WORK/terminal" "exec env -u DISPLAY '$GAME'" \; set -s escape-time 10
terminal_PID=$(T display-message -p -t ff '#{pane_pid}')
terminal_SERVER=$(T display-message -p -t ff '#{pid}')
PROGRAMS+=(terminal)

all() {
  local p
  for p in "${PROGRAMS[@]}"; do keys "$p" "$@"; done
}
sleep 1
all space
sleep 4  # the greetings' notes, and their devices let go

# together STATE SECONDS: one window of that many seconds for all the
# programs at once (the same seconds of the machine for each).
together() {
  local p pid server jobs=()
  for p in "${PROGRAMS[@]}"; do
    pid=${p}_PID
    server=${p}_SERVER
    measure "$2" "${!pid}" "${!server}" >"$WORK/$1.$p" &
    jobs+=($!)
  done
  wait "${jobs[@]}"
  for p in "${PROGRAMS[@]}"; do echo "$p $(cat "$WORK/$1.$p")" >>"$WORK/$1"; done
}

# rounds STATE SECONDS: ROUNDS windows of each, the programs in turn.
rounds() {
  local r p pid server
  for ((r = 1; r <= ROUNDS; ++r)); do
    for p in "${PROGRAMS[@]}"; do
      pid=${p}_PID
      server=${p}_SERVER
      echo "$p $(measure "$2" "${!pid}" "${!server}")" >>"$WORK/$1"
    done
  done
}
rounds menu "$IDLE_S"
# A game: its play measured first, all programs at once (a game with
# nothing typed is over within some 20 s, too soon for rounds in turn),
# then its pause screen.
all Down Return
sleep 2
together play "$PLAY_S"
all Escape
sleep 1
rounds pause "$PAUSE_S"

# figure STATE WHO FIELD: "median (min)" of that field over the rounds.
figure() {
  awk -v who="$2" -v f="$3" '$1 == who { v[n++] = $(f + 1) } END {
    for (i = 0; i < n; ++i) for (j = i + 1; j < n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    m = n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2
    printf "%.3f (%.3f)", m, v[0] }' "$WORK/$1"
}
echo "The window at $WSIZE; $ROUNDS rounds of each state, the programs in turn; median (smallest)."
echo "window: $GAME${VS:+; vs: $VS}"
echo
echo "| state, program | CPU, % of one core | its display server (Xvfb, tmux): CPU % | wake-ups a second | the server's wake-ups a second |"
echo "| --- | --- | --- | --- | --- |"
for s in menu play pause; do
  for p in "${PROGRAMS[@]}"; do
    echo "| $s, $p | $(figure $s $p 1) | $(figure $s $p 3) | $(figure $s $p 2) | $(figure $s $p 4) |"
  done
done
