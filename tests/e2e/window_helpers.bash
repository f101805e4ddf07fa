# shellcheck shell=bash
# Shared by the window's end-to-end scripts (sourced): a private X server
# (Xvfb on a free display) with a small window manager (evilwm: full screen
# and minimising are the window manager's doing on a desktop), which a test
# may end and start anew; the game started in it without a terminal, or from
# a terminal (a tmux pane) that stays there to type into; real key events
# through xdotool (XTEST), and screenshots (xwd) read by window_check
# against the raster module and the headless machine.

source "$(dirname "${BASH_SOURCE[0]}")/wait_helpers.bash"

# [SCREEN=WxH] window_init <path-to-fingerfall> <source-dir>
window_init() {
  BIN=${1:-}
  SRC=${2:-}
  if [[ -z $BIN || -z $SRC || ! -x $BIN ]]; then
    echo "usage: bash $0 <path-to-fingerfall> <source-dir>" >&2
    exit 2
  fi
  BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
  # The program is built into games/ of the build directory, as installed.
  BUILD=$(dirname "$BIN")
  [[ -f $BUILD/cmake_install.cmake ]] || BUILD=$(dirname "$BUILD")
  SRC=$(cd "$SRC" && pwd)
  CHECK=$BUILD/window_check
  local tool
  for tool in Xvfb xdotool xwd evilwm; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is needed for the window tests" >&2; exit 1; }
  done
  [[ -x $CHECK ]] || { echo "FAIL: $CHECK was not built" >&2; exit 1; }
  TMP=$(mktemp -d "${TMPDIR:-/tmp}/ff-window.XXXXXX")
  GAME_PID=
  XVFB_PID=
  WM_PID=
  TMUX_SOCK=
  trap window_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  start_display
  export SDL_AUDIODRIVER=dummy
  # Under the sanitizers (make test-sanitize): the one leak of a desktop
  # library that no program can free is not the game's.
  export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$SRC/tests/e2e/lsan_desktop.supp:print_suppressions=0"
}

# start_display: a new X server with its window manager (the one before
# ended first); DISPLAY is it. By default a screen larger than two whole
# steps of the picture (1440x1080); SCREEN=WxH for another; WM_BORDER=N for
# a window manager framing each window in a border of N pixels (none by
# default); DEPTH=N for a screen of another depth than 24, XVFB_ARGS for
# more of the server's options.
start_display() {
  stop_display
  # shellcheck disable=SC2086
  Xvfb -displayfd 3 -screen 0 "${SCREEN:-1600x1200}x${DEPTH:-24}" ${XVFB_ARGS:-} -nolisten tcp 3>"$TMP/display" 2>"$TMP/xvfb.err" &
  XVFB_PID=$!
  local tries=100
  while [[ ! -s $TMP/display ]] && ((tries-- > 0)); do sleep 0.05; done
  [[ -s $TMP/display ]] || fail "Xvfb did not start: $(cat "$TMP/xvfb.err")"
  export DISPLAY=:$(cat "$TMP/display")
  rm -f "$TMP/display"
  unset WAYLAND_DISPLAY
  evilwm --bw "${WM_BORDER:-0}" --fn fixed >"$TMP/wm.log" 2>&1 &
  WM_PID=$!
  sleep 0.3
}

# stop_display: the X server ends (as at a logout or a crash of the
# desktop), its window manager with it.
stop_display() {
  if [[ -n $WM_PID ]]; then kill "$WM_PID" >/dev/null 2>&1 || true; wait "$WM_PID" 2>/dev/null; fi
  if [[ -n $XVFB_PID ]]; then kill "$XVFB_PID" >/dev/null 2>&1 || true; wait "$XVFB_PID" 2>/dev/null; fi
  WM_PID=
  XVFB_PID=
  WID=
}

window_cleanup() {
  if [[ -n $GAME_PID ]]; then kill -KILL "$GAME_PID" >/dev/null 2>&1 || true; fi
  if [[ -n $TMUX_SOCK ]]; then tm kill-server >/dev/null 2>&1 || true; fi
  stop_display
  rm -rf "$TMP"
}

fail() {
  echo "FAIL: $*" >&2
  if [[ -n ${WID:-} ]] && shot "$TMP/fail.xwd" 2>/dev/null; then
    echo "---- window ----" >&2
    "$CHECK" text "$TMP/fail.xwd" "${WINDOW_PAGE:-437}" >&2
    echo "----------------" >&2
  fi
  [[ -s $TMP/game.err ]] && echo "stderr: $(cat "$TMP/game.err")" >&2
  exit 1
}

# start_game <dir> <program> [args...]: started as the desktop starts it,
# with no terminal (stdin /dev/null, output to files); WID is its window.
start_game() {
  local dir=$1
  shift
  (cd "$dir" && exec "$@" </dev/null >"$TMP/game.out" 2>"$TMP/game.err") &
  GAME_PID=$!
  WID=
  wait_until 40 find_window || fail "no window appeared"
  xdotool windowfocus --sync "$WID" >/dev/null 2>&1 || true
}

# start_game_in_terminal <dir> <program> [args...]: started as a player
# starts `fingerfall --window` from a terminal (a tmux pane), which stays
# there to type Ctrl-C or Ctrl-\ into; WID is its window, GAME_PID its
# process.
start_game_in_terminal() {
  local dir=$1 args
  shift
  args=$(printf " %q" "$@")
  if [[ -z $TMUX_SOCK ]]; then
    command -v tmux >/dev/null 2>&1 || fail "tmux is needed for this window test"
    TMUX_SOCK=ff-window-$$-$RANDOM
  fi
  rm -f "$TMP/game.pid" "$TMP/game.status"
  # The shell in the pane outlives Ctrl-C and Ctrl-\, as an interactive one
  # does, to write the status; caught, not ignored, so that the game starts
  # with their default actions, as from a player's shell.
  cat >"$TMP/launch.sh" <<EOF
trap : INT QUIT
cd $(printf %q "$dir")
DISPLAY=$DISPLAY SDL_AUDIODRIVER=dummy sh -c 'echo \$\$ >"$TMP/game.pid"; exec "\$@"' sh$args 2>"$TMP/game.err"
echo \$? >"$TMP/game.status"
EOF
  tm new-session -d -s ff -x 80 -y 25 "sh $TMP/launch.sh" \; set -g remain-on-exit on >/dev/null || fail "cannot start tmux"
  wait_until 10 test -s "$TMP/game.pid" || fail "the game did not start in the terminal"
  GAME_PID=$(cat "$TMP/game.pid")
  WID=
  wait_until 40 find_window || fail "no window appeared"
  xdotool windowfocus --sync "$WID" >/dev/null 2>&1 || true
}
tm() { tmux -L "$TMUX_SOCK" -f /dev/null "$@"; }
find_window() { WID=$(xdotool search --name "Fingerfall Touch-Typing" 2>/dev/null | head -1); [[ -n $WID ]]; }

# wait_game <seconds>: waits for the game to end; STATUS is its exit status.
wait_game() {
  local limit=$1 tries=$(($1 * 10))
  while kill -0 "$GAME_PID" 2>/dev/null && ((tries-- > 0)); do sleep 0.1; done
  kill -0 "$GAME_PID" 2>/dev/null && fail "the game did not end within $limit s"
  if [[ -n $TMUX_SOCK ]] && tm has-session -t ff >/dev/null 2>&1; then
    wait_until 5 test -s "$TMP/game.status" || fail "the terminal did not report the game's status"
    STATUS=$(cat "$TMP/game.status")
    tm kill-session -t ff >/dev/null 2>&1
  else
    wait "$GAME_PID"
    STATUS=$?
  fi
  GAME_PID=
  WID=
}

# cpu_ticks: the CPU time the game has used so far (user and system, all its
# threads), in clock ticks; fails once it has ended.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$GAME_PID/stat" 2>/dev/null) || return 1
  # After the command's name in brackets: state is field 3, utime 14, stime 15.
  read -ra stat <<<"${stat##*) }"
  echo $((stat[11] + stat[12]))
}

# wait_game_idle <what> <ticks>: waits for the game to end, its window or
# display just gone, as wait_game does; `ticks` is cpu_ticks taken just
# before. Whatever it still does on the way out (a save, a line on stderr)
# takes a few hundredths of a second of CPU; a wait that spins on the dead
# connection takes a whole core until its time is up, and still ends. So it
# is decided by the CPU used meanwhile, not by how soon it ended.
wait_game_idle() {
  local what=$1 from=$2 now used=0 tries=600
  while now=$(cpu_ticks); do
    used=$((now - from))
    ((used <= 100)) || fail "$what: the game spins: $((used * 10)) ms of CPU since, and it goes on"
    ((tries-- > 0)) || fail "$what: the game did not end (it sleeps: $((used * 10)) ms of CPU since)"
    sleep 0.05
  done
  wait_game 5
}

# ends_as_on_hang_up <what> <stderr line> <command...>: the command takes
# the window or the display away from under the game, which ends as on a
# hang-up: status 129, that one line on stderr, both files saved in DATA, and
# no spinning on the way out.
ends_as_on_hang_up() {
  local what=$1 said=$2 from
  shift 2
  from=$(cpu_ticks) || fail "$what: the game had ended before"
  "$@"
  wait_game_idle "$what" "$from"
  [[ $STATUS == 129 ]] || fail "$what: status $STATUS, expected 129 (stderr: $(cat "$TMP/game.err"))"
  [[ $(cat "$TMP/game.err") == "$said" ]] || fail "$what: stderr says: $(cat "$TMP/game.err")"
  [[ $(file_size "$DATA/FF-C.TYP") == 10 ]] || fail "$what: FF-C.TYP was not saved"
  [[ $(file_size "$DATA/FF-H0.TYP") == 432 ]] || fail "$what: FF-H0.TYP was not saved"
}

# game_at_menu <what>: the game started in $TMP/cwd, past its title to the
# menu.
game_at_menu() {
  start_game "$TMP/cwd" "$BIN"
  wait_until 40 window_has "Version 1.2" || fail "$1: the title screen did not appear"
  keys space
  wait_until 15 window_has "EXIT" || fail "$1: the menu did not appear"
}

# window_first_bomb_game <what> <layout> <keys from the start> <column>
# <banner>: a game of the layout (colour, Beginner, sound off, the keys from
# the start) in a data folder of its own, played from the menu at a time of
# day whose first bomb, on the headless machine, falls in the column; the
# banner (a grep pattern) is on row 12 and that bomb is falling. Games
# started within the same three seconds of the day drop the same bombs; the
# game's clock is moved to that time by its time zone.
window_first_bomb_game() {
  local what=$1 layout=$2 keys_from_start=$3 column=$4 banner=$5
  export XDG_DATA_HOME=$TMP/xdg-bomb-$layout
  DATA=$XDG_DATA_HOME/fingerfall
  mkdir -p "$DATA" "$TMP/cwd"
  cp "$SRC/data/FF-P$layout.TYP" "$DATA/"
  printf "\\x$(printf %02x "$layout")\\x00\\x01\\x00\\x01\\x00\\x00\\x00\\x$(printf %02x "$keys_from_start")\\x00" \
    >"$DATA/FF-C.TYP"
  local play_at=$(($(date +%s) + 20))  # when PLAY is to be chosen (UTC seconds)
  local now_of_day=$((play_at % 86400)) k day='' ahead
  for ((k = now_of_day / 3 + 1; k < now_of_day / 3 + 400; k++)); do
    rm -rf "$TMP/headless" && mkdir "$TMP/headless" && cp "$DATA"/* "$TMP/headless/"
    if [[ $("$CHECK" first-bomb "$TMP/headless" $((3 * k % 86400))) == "$column" ]]; then
      day=$((3 * k % 86400))
      break
    fi
  done
  [[ -n $day ]] || fail "$what: no time of day drops the first bomb in column $column on the headless machine"
  ahead=$(((day - now_of_day + 86400) % 86400))
  start_game "$TMP/cwd" env TZ="$(printf 'FFT-%02d:%02d:%02d' $((ahead / 3600)) $((ahead / 60 % 60)) $((ahead % 60)))" "$BIN"
  wait_until 15 window_has "Version 1.2" || fail "$what: the title screen did not appear"
  keys space
  wait_until 10 window_has "EXIT" || fail "$what: the menu did not appear"
  (($(date +%s) < play_at)) || fail "$what: the menu came after the planned start"
  while (($(date +%s) < play_at)); do sleep 0.02; done
  keys Down Return
  banner_shown() { window_text | sed -n 12p | grep -q "$banner"; }
  wait_until 10 banner_shown || fail "$what: the level's banner ($banner) did not show"
  bomb_column() {
    window_text | sed -n '4,20p' | perl -CS -ne 'my $i = index($_, "\x{25A0}"); if ($i >= 0) { print $i + 1; exit }'
  }
  bomb_falls() { [[ -n $(bomb_column) ]]; }
  wait_until 15 bomb_falls || fail "$what: no bomb fell"
  local fell
  fell=$(bomb_column)
  [[ $fell == "$column" ]] || fail "$what: the first bomb fell in column $fell, not in $column as on the headless machine"
}

# play_to_name_entry: from the menu, a game that makes the hall of fame, up
# to its name entry. One hit scores: at a falling bomb (F or J, the first
# level's keys) both are typed; the wrong one only costs half a block. Then
# keys on no bomb's key, each a lost half block, until the game is over.
play_to_name_entry() {
  keys Down Return
  wait_until 15 window_has "Shields" || fail "the game did not start"
  bomb_falls() { window_text | sed -n '4,22p' | grep -qF '■'; }
  scored() { window_text | sed -n 1p | grep -qF "Score:  20"; }
  local try i
  for ((try = 0; try < 10; try++)); do
    wait_until 10 bomb_falls || fail "no bomb fell"
    keys f j
    wait_until 3 scored && break
  done
  scored || fail "no bomb was hit"
  for ((i = 0; i < 80; i++)); do
    window_has "GAME  OVER" && break
    keys q
    sleep 0.2
  done
  wait_until 60 window_has "(Please press the space bar to continue.)" || fail "the game did not end in its report"
  keys space
  wait_until 15 window_has "You made it into the hall of fame" || fail "the name entry did not open"
}

shot() { xwd -silent -id "$WID" >"$1"; }
# The window's text, its cells read in code page WINDOW_PAGE (437 unless set:
# a layout in another page shows its letters in that page's glyphs).
window_text() { shot "$TMP/text.xwd" && "$CHECK" text "$TMP/text.xwd" "${WINDOW_PAGE:-437}"; }
window_has() { window_text | grep -qF -- "$1"; }
# Real key events (XTEST) to the focused window, as a keyboard gives them.
keys() { xdotool key --delay 60 "$@"; }

# matches <cells-file> [ignored cells]: the window shows exactly those cells.
matches() { shot "$TMP/match.xwd" && "$CHECK" compare "$TMP/match.xwd" "$@" 2>"$TMP/match.err"; }
# expect_screen <cells-file> <what> [ignored cells]
expect_screen() {
  local cells=$1 what=$2
  shift 2
  # Generous: a loaded machine (the sanitizer build, parallel tests) is slow
  # to draw, and a passing wait ends at the first match.
  wait_until 30 matches "$cells" "$@" || fail "$what: the window does not show the headless screen: $(cat "$TMP/match.err")"
}

# The panel's clock and date show the real time of day: left out.
CLOCK=1:16-2:30

file_size() { stat -c %s "$1" 2>/dev/null || echo missing; }
