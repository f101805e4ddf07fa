# shellcheck shell=bash
# Shared by the terminal end-to-end scripts (sourced, not run: the test list
# takes only *.sh). Each script gets its own tmux server, socket and
# temporary directory, removed on every way out.

source "$(dirname "${BASH_SOURCE[0]}")/wait_helpers.bash"

# e2e_init <path-to-fingerfall> <source-dir>
e2e_init() {
  BIN=${1:-}
  SRC=${2:-}
  if [[ -z $BIN || -z $SRC ]]; then
    echo "usage: bash $0 <path-to-fingerfall> <source-dir>" >&2
    exit 2
  fi
  if [[ ! -x $BIN ]]; then
    echo "FAIL: $BIN is not an executable" >&2
    exit 1
  fi
  BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")
  if ! command -v tmux >/dev/null 2>&1; then
    echo "FAIL: tmux is needed for the terminal tests and is not installed" >&2
    exit 1
  fi
  SOCK="ff-e2e-$$-$RANDOM"
  TMP=$(mktemp -d "${TMPDIR:-/tmp}/ff-e2e.XXXXXX")
  trap e2e_cleanup EXIT
  trap 'exit 1' INT TERM HUP
}

e2e_cleanup() {
  tmux -L "$SOCK" kill-server >/dev/null 2>&1 || true
  # A program still running (a failed script) must not outlive the test.
  if [[ -s $TMP/pid ]]; then kill -KILL "$(cat "$TMP/pid")" >/dev/null 2>&1 || true; fi
  rm -rf "$TMP"
}

tm() { tmux -L "$SOCK" -f /dev/null "$@"; }

screen_text() { tm capture-pane -p -t ff 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  if tm has-session -t ff >/dev/null 2>&1; then
    echo "---- screen ----" >&2
    screen_text >&2
    echo "----------------" >&2
  fi
  exit 1
}

screen_has() { screen_text | grep -qF -- "$1"; }
file_present() { [[ -s $1 ]]; }
pane_format() { tm display-message -p -t ff "$1"; }

# A session "ff" of 80x25 (or the size given) running the command in TMP.
# escape-time 10: tmux otherwise holds a lone Esc for half a second.
start_session() {
  local cols=$1 rows=$2 command=$3
  tm new-session -d -s ff -x "$cols" -y "$rows" -c "$TMP" "$command" \; \
    set -s escape-time 10 \; set -g status off \; set -g remain-on-exit on ||
    fail "cannot start tmux"
}

# The paragraph file the program needs, from the source tree or made up.
put_paragraphs() {
  if [[ -f $SRC/data/FF-P0.TYP ]]; then
    cp "$SRC/data/FF-P0.TYP" "$TMP/FF-P0.TYP"
  else
    local i
    for ((i = 1; i <= 80; i++)); do
      echo "The quick brown fox jumps over the lazy dog, line $i"
    done >"$TMP/FF-P0.TYP"
  fi
}

file_size() { stat -c %s "$1" 2>/dev/null || echo missing; }

# A job-control shell in session ff, as a player has: Ctrl-C goes to the
# program's job, Ctrl-Z stops it and fg brings it back.
start_shell() {
  start_session 80 25 "env PS1='ff\$ ' bash --norc --noprofile -i"
  wait_until 10 screen_has 'ff$' || fail "the shell did not start"
}

# Runs the program from that shell, in a subshell that keeps what it did:
# its pid in pid, its stderr in stderr.txt, its status in status and the
# terminal's settings before and after in before.stty and after.stty. The
# argument goes first in the subshell ("trap '' QUIT;", say), so that the
# subshell lives through a signal sent to the program's job.
launch_program() {
  local first=${1:-}
  tm send-keys -t ff "clear; (${first:+$first }stty -a >before.stty; env -u COLORTERM sh -c 'echo \$\$ >pid; exec \"\$0\"' '$BIN' 2>stderr.txt; echo \$? >status; stty -a >after.stty)" Enter
}

bomb_falls() { screen_text | sed -n '4,19p' | grep -qF '■'; }
# The program is stopped (by Ctrl-Z, or a SIGSTOP).
program_stopped() {
  local pid
  pid=$(cat "$TMP/pid" 2>/dev/null) || return 1
  [[ $(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) == T ]]
}
