# shellcheck shell=bash
# The game in a real X terminal (xterm, rxvt-unicode, st) on a virtual X
# server of its own, keys typed as real X key events. Sourced after
# tmux_helpers.bash and robust_helpers.bash, whose screen readers it feeds:
# a real terminal has no capture command, so the program runs under
# `script`, which relays the terminal's bytes unchanged both ways and logs
# what the program writes; vt_screen.py keeps the screen those bytes make.
# The relay's log of what the terminal sent (script -I) tells which bytes
# each key became.

# x_init <path-to-fingerfall> <source-dir> <xterm|urxvt|st>
x_init() {
  e2e_init "$1" "$2"
  TERMINAL=${3:-}
  local tool
  for tool in Xvfb xdotool script python3 "$TERMINAL"; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is needed for the X terminal tests and is not installed"
  done
  # Any display number that is free: other X servers may be running.
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$TMP/display" 2>"$TMP/xvfb.log" &
  XVFB_PID=$!
  # The number is whole once its line has ended.
  display_known() { grep -qs '^[0-9][0-9]*$' "$TMP/display" && [[ $(tail -c 1 "$TMP/display" | od -An -c) == *'\n'* ]]; }
  wait_until 20 display_known || fail "Xvfb did not start: $(cat "$TMP/xvfb.log")"
  DISPLAY=:$(head -1 "$TMP/display")
  export DISPLAY
  python3 "$(dirname "${BASH_SOURCE[0]}")/vt_screen.py" "$TMP/game.out" "$TMP/screen" &
  SCREEN_PID=$!
  # Until then the screen reads as nothing at all, which checks for a
  # blank cell would take for something drawn.
  wait_until 10 file_present "$TMP/screen.txt" || fail "the screen model did not start"
}

# Stops only what this script started, by pid; then e2e_init's clean-up.
e2e_cleanup() {
  local pid
  for pid in ${SCREEN_PID:-} ${TERM_PID:-} ${XVFB_PID:-}; do
    kill "$pid" >/dev/null 2>&1 || true
  done
  if [[ -s $TMP/pid ]]; then kill -KILL "$(cat "$TMP/pid")" >/dev/null 2>&1 || true; fi
  wait >/dev/null 2>&1 || true
  # KEEP_TMP=1 keeps the run's files (screen, logs, modes) to look at.
  if [[ ${KEEP_TMP:-0} == 1 ]]; then echo "kept $TMP" >&2; else rm -rf "$TMP"; fi
}

screen_text() { cat "$TMP/screen.txt" 2>/dev/null; }
screen_grid() { cat "$TMP/screen.grid" 2>/dev/null; }

fail() {
  echo "FAIL ($TERMINAL): $*" >&2
  if [[ -s $TMP/screen.txt ]]; then
    echo "---- screen ----" >&2
    screen_text >&2
    echo "----------------" >&2
  fi
  if [[ -s $TMP/keys.in ]]; then echo "bytes the terminal sent: $(hex_of "$TMP/keys.in")" >&2; fi
  # With KEEP_TMP=1, the window as it looked, for a person to see.
  if [[ ${KEEP_TMP:-0} == 1 && -n ${WID:-} ]] && command -v import >/dev/null 2>&1; then
    import -window "$WID" "$TMP/failed.png" 2>/dev/null
  fi
  exit 1
}

# The script the terminal runs: it waits for "go", then reports the
# terminal's private modes and the cursor position (query_modes), runs the
# program under the relay, reports them again, and waits for the next "go".
# A "go" holding "meta" first sets Alt to send Esc, as a player's own
# setting would; any other puts xterm's default back. The program gets no DISPLAY: that is this test's X server,
# not a desktop, and with it and no session bus SDL's audio start reaches
# for the desktop bus, whose allocation outlives the program and fails the
# sanitizer run.
write_runner() {
  cat >"$TMP/runner.sh" <<EOF
cd '$TMP' || exit 1
export BIN='$BIN'
# DECRQM for autowrap, the cursor and Alt-sends-Esc, then a cursor-position
# report, which every terminal answers and which ends the reply (answers
# come in order). Terminals without DECRQM answer only the last.
query_modes() {
  local saved
  saved=\$(stty -g)
  stty raw -echo
  printf '\\033[?7\$p\\033[?25\$p\\033[?1036\$p\\033[6n'
  local reply=''
  IFS= read -r -d R -t 5 reply
  stty "\$saved"
  printf '%s' "\$reply" | od -An -c | tr -s ' \\n' ' ' >"\$1"
}
while :; do
  while [ ! -e go ]; do sleep 0.05; done
  if grep -q meta go; then printf '\\033[?1036h'; else printf '\\033[?1036l'; fi
  mv go go.was
  stty -a >outer.before
  # The cursor away from the margin: text a terminal made of the mode
  # sequences after the game would move it, and the report would show it.
  printf 'run: '
  query_modes modes.before
  if grep -q suspend go.was; then
    SHELL=/bin/sh script -q -f -a -O game.out -I keys.in -c "exec bash --rcfile suspend.sh -i 2>stderr.txt"
  else
    SHELL=/bin/sh script -q -f -a -O game.out -I keys.in -c "stty -a >before.stty; sh -c 'echo \\\$\\\$ >pid; exec env -u COLORTERM -u DISPLAY SDL_AUDIODRIVER=dummy \"\\\$0\"' '$BIN' 2>stderr.txt; echo \\\$? >status; stty -a >after.stty"
  fi
  query_modes modes.after
  stty -a >outer.after
  echo done >finished
done
EOF
  # For "suspend": the program as a job of an interactive shell (only
  # that gives a job the terminal), so that Ctrl-Z stops it; "resume"
  # brings it back with fg. The shell never reads a command line.
  cat >"$TMP/suspend.sh" <<'EOF'
set -m
stty -a >before.stty
sh -c 'echo $$ >pid; exec env -u COLORTERM -u DISPLAY SDL_AUDIODRIVER=dummy "$0"' "$BIN"
echo stopped >stopped
while [ ! -e resume ]; do sleep 0.05; done
# What was typed while it was stopped was the shell's, not the game's.
python3 -c 'import termios; termios.tcflush(0, termios.TCIFLUSH)'
fg >/dev/null
echo $? >status
stty -a >after.stty
exit
EOF
}

# Starts the terminal at 80x25 on the runner and gives its window the focus.
start_terminal() {
  write_runner
  local title="ff-$TERMINAL-$$"
  local cmd
  case $TERMINAL in
    xterm) cmd=(xterm -geometry 80x25 -title "$title" -e bash "$TMP/runner.sh") ;;
    # Stock rxvt-unicode takes Alt-S for itself (its scrollback search):
    # with that extension off, as the README tells players, it reaches the
    # game.
    urxvt) cmd=(urxvt -xrm 'URxvt.perl-ext-common: default,-searchable-scrollback'
      -geometry 80x25 -title "$title" -e bash "$TMP/runner.sh") ;;
    st) cmd=(st -g 80x25 -t "$title" -e bash "$TMP/runner.sh") ;;
    *) fail "unknown terminal $TERMINAL" ;;
  esac
  LANG=C.UTF-8 LC_ALL=C.UTF-8 "${cmd[@]}" >"$TMP/terminal.log" 2>&1 &
  TERM_PID=$!
  # Mapped first: the focus cannot go to a window not yet on the screen.
  window_up() { WID=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1) && [[ -n $WID ]]; }
  wait_until 20 window_up || fail "the $TERMINAL window did not appear: $(cat "$TMP/terminal.log")"
  # Without a window manager the focus stays where it is put.
  focused() { xdotool windowfocus --sync "$WID" 2>/dev/null; }
  wait_until 5 focused || fail "cannot focus the $TERMINAL window"
}

# run_game [meta|suspend]: one run of the program in the terminal, fresh run files.
run_game() {
  reset_run_files
  rm -f "$TMP/finished" "$TMP/stopped" "$TMP/resume" "$TMP/modes.before" "$TMP/modes.after" "$TMP/outer.before" "$TMP/outer.after" "$TMP/keys.in"
  printf '%s\n' "${1:-plain}" >"$TMP/go"
}

# Real key events (XTEST) to the focused window, by X key names.
keys() { xdotool key --delay 40 "$@"; }

# The window's size in character cells, with the terminal's size hints.
resize_cells() { xdotool windowsize --usehints "$WID" "$1" "$2"; }

# After a run: the program's and the terminal's modes as before it, and the
# terminal still answering a cursor-position report at the same place.
expect_modes_back() {
  local what=$1
  wait_until 20 file_present "$TMP/finished" || fail "$what: the runner did not finish"
  cmp -s "$TMP/before.stty" "$TMP/after.stty" ||
    fail "$what: terminal modes changed: $(diff "$TMP/before.stty" "$TMP/after.stty" | tr '\n' ' ')"
  cmp -s "$TMP/outer.before" "$TMP/outer.after" ||
    fail "$what: the terminal's own modes changed: $(diff "$TMP/outer.before" "$TMP/outer.after" | tr '\n' ' ')"
  grep -q '\[ [0-9 ]* ; [0-9 ]*$' "$TMP/modes.after" ||
    fail "$what: no cursor-position report after the run: $(cat "$TMP/modes.after")"
  [[ $(cat "$TMP/modes.before") == "$(cat "$TMP/modes.after")" ]] ||
    fail "$what: the terminal's modes or cursor differ: before $(cat "$TMP/modes.before"), after $(cat "$TMP/modes.after")"
}
