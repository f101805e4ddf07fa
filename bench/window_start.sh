#!/usr/bin/env bash
# The window's start: from the exec to the window being mapped, and to its
# first picture (bench/tools/window_first.c: the title's logo seen in it,
# the window looked at every millisecond), STARTS times under Xvfb with
# evilwm, from the desktop (no terminal; a fresh data folder each time, as a
# first run, and one kept from the run before, as every later one). With
# VS=<another fingerfall>, that program is started in turn with this one,
# run for run, so that a machine whose speed drifts charges both alike.
# Prints each figure as the median with the smallest beside it.
#
#   bench/window_start.sh            prints a Markdown table
#
# Environment: FF_BUILD (build folder, default build-perf, built as Release
# every time), STARTS (default 10), VS.
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(dirname "$HERE")
BUILD=${FF_BUILD:-$ROOT/build-perf}
STARTS=${STARTS:-10}
VS=${VS:-}
"$ROOT/tools/ensure-packages.sh" xvfb evilwm gcc libc6-dev libx11-dev >&2
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFF_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target fingerfall >/dev/null
GAME=$(cd "$BUILD" && pwd)/fingerfall
WORK=$(mktemp -d /tmp/ff-window-start-XXXXXX)
PIDS=()
cleanup() {
  local p
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
cc -O2 -o "$WORK/window_first" "$HERE/tools/window_first.c" -lX11
export SDL_AUDIODRIVER=dummy

Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$WORK/display" 2>/dev/null &
PIDS+=($!)
while [ ! -s "$WORK/display" ]; do sleep 0.05; done
export DISPLAY=:$(cat "$WORK/display")
evilwm --bw 0 --fn fixed >/dev/null 2>&1 &
PIDS+=($!)
sleep 0.3

# one NAME PROGRAM FRESH: a start of PROGRAM, its line "map first" added to
# WORK/NAME; FRESH: with no files of a run before.
one() {
  local data=$WORK/data-$1
  [ "$3" = fresh ] && rm -rf "$data"
  mkdir -p "$data/fingerfall"
  cp "$ROOT/data/FF-P0.TYP" "$data/fingerfall/"
  (cd "$WORK" && XDG_DATA_HOME=$data "$WORK/window_first" "Fingerfall Touch-Typing" "$2" </dev/null 2>/dev/null) \
    >>"$WORK/$1.$3" || echo "- -" >>"$WORK/$1.$3"
}
for ((i = 0; i < STARTS; ++i)); do
  for state in fresh kept; do
    one this "$GAME" "$state"
    [ -z "$VS" ] || one vs "$VS" "$state"
  done
done

# stat FILE FIELD: "median (smallest)"; FIELD 3 is first - map.
stat() {
  awk -v f="$2" '$1 != "-" { v[n++] = f == 3 ? $2 - $1 : $f } END {
    if (!n) { print "-"; exit }
    for (i = 0; i < n; ++i) for (j = i + 1; j < n; ++j) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    m = n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2
    printf "%.1f (%.1f)", m, v[0] }' "$1"
}
echo "$STARTS starts of each; ms, median (smallest)."
echo
echo "| program, data folder | exec to the window mapped | exec to its first picture | map to the first picture |"
echo "| --- | --- | --- | --- |"
for who in this vs; do
  [ "$who" = this ] || [ -n "$VS" ] || continue
  for state in fresh kept; do
    name=$([ "$who" = this ] && echo "$GAME" || echo "$VS")
    echo "| $name, $state | $(stat "$WORK/$who.$state" 1) | $(stat "$WORK/$who.$state" 2) | $(stat "$WORK/$who.$state" 3) |"
  done
done
