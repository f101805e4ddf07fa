#!/usr/bin/env bash
# A save killed between writing its temporary file and renaming it into
# place leaves the temporary file behind, as large as the file it was to
# replace: killed often enough, they pile up. The next save of that file
# removes those it can tell are the game's own and abandoned: written by a
# process of this machine that is gone, and the player's. It leaves every
# other: a save still running (stopped at the same moment, and continued
# afterwards, when it must still land), another user's, one written on
# another machine. The saves are cut short by a small library
# (halt_save_shim.c) that raises a signal just before the hall of fame's
# rename.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"

if [[ $(id -u) != 0 ]] || ! command -v unshare >/dev/null 2>&1; then
  echo "SKIP: killed saves: another user's file and another machine's name need root and unshare"
  exit 0
fi
STRANGER=23402

${CC:-cc} -shared -fPIC -O1 -o "$TMP/halt_save_shim.so" "$SRC/tests/e2e/halt_save_shim.c" -ldl 2>"$TMP/cc.err" ||
  fail "cannot build the halting library: $(cat "$TMP/cc.err")"
# A run built with AddressSanitizer wants its runtime first; the library
# changes nothing it checks.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
halted_at_rename() { echo env LD_PRELOAD="$TMP/halt_save_shim.so" FF_HALT_AT_RENAME=FF-H0.TYP FF_HALT_SIGNAL="$1" ASAN_OPTIONS="$asan_options"; }
# Another machine, as far as the game can tell: a name of its own.
printf '#!/bin/sh\nhostname elsewhere.example && exec "$@"\n' >"$TMP/elsewhere"
chmod 755 "$TMP/elsewhere"

mkdir -p "$TMP/play"
cp "$SRC/data/FF-P0.TYP" "$TMP/play/"
# What the folder holds besides the game's three files.
leftovers() { ls -A "$TMP/play" | grep -vx -e FF-P0.TYP -e FF-C.TYP -e FF-H0.TYP; }

# Runs the game in play/ (with the prefix words) up to the menu, and EXIT.
exit_game() {
  local what=$1
  shift
  reset_run_files
  start_session 80 25 "$(game_command play "$@")"
  skip_title_to_menu "$what"
  tm send-keys -t ff PgDn Enter
}
ended_with() {
  local what=$1 want=$2
  wait_until 20 file_present "$TMP/status" || fail "$what: the program did not end"
  [[ $(cat "$TMP/status") == "$want" ]] || fail "$what: status $(cat "$TMP/status"), not $want: $(cat "$TMP/stderr.txt")"
}

killed_save() {
  exit_game "$1" "${@:2}" $(halted_at_rename 9)
  ended_with "$1" 137
  tm kill-server >/dev/null 2>&1
}

# A save killed here, its file then made another user's, as if theirs; and
# one killed on another machine.
killed_save "a killed save"
strangers=$(leftovers)
[[ $(wc -l <<<"$strangers") == 1 && -n $strangers ]] || fail "a killed save left: $(leftovers | tr '\n' ' ')"
chown $STRANGER:$STRANGER "$TMP/play/$strangers"
killed_save "a killed save elsewhere" unshare --uts "$TMP/elsewhere"
elsewhere=$(leftovers | grep -vxF "$strangers")
[[ -n $elsewhere ]] || fail "the killed save elsewhere left nothing"

# Saves killed here one after another: each removes what the one before
# left, so that only the last one's file is there.
killed_save "a second killed save"
killed_save "a third killed save"
mine=$(leftovers | grep -vxF -e "$strangers" -e "$elsewhere")
[[ $(wc -l <<<"$mine") == 1 && -n $mine ]] || fail "killed saves pile up: $(leftovers | tr '\n' ' ')"

# A save still running: stopped just before its rename, in a session of
# its own kept aside while the next game saves. It removed the last killed
# save's file, and nothing else.
exit_game "held save" $(halted_at_rename 19)
held_pid=$(cat "$TMP/pid")
stopped() { [[ $(ps -o stat= -p "$held_pid") == T* ]]; }
wait_until 20 stopped || fail "the held save did not stop at its rename"
held=$(leftovers | grep -vxF -e "$strangers" -e "$elsewhere" -e "$mine")
[[ -n $held ]] || fail "the held save has no temporary file"
[[ $(leftovers | sort) == "$(printf '%s\n' "$strangers" "$elsewhere" "$held" | sort)" ]] ||
  fail "the held save did not remove the killed save's file alone: $(leftovers | tr '\n' ' ')"
tm rename-session -t ff held

# The next save leaves the running save's file, as the others.
exit_game "the next save"
ended_with "the next save" 0
[[ ! -s $TMP/stderr.txt ]] || fail "the next save printed: $(cat "$TMP/stderr.txt")"
tm kill-session -t ff
[[ $(leftovers | sort) == "$(printf '%s\n' "$strangers" "$elsewhere" "$held" | sort)" ]] ||
  fail "after the next save the folder holds: $(leftovers | tr '\n' ' ')"

# The held save goes on, and lands: its file was left for it.
rm -f "$TMP/status"
kill -CONT "$held_pid"
ended_with "the held save, continued" 0
[[ $(file_size "$TMP/play/FF-H0.TYP") == 432 ]] || fail "the held save did not land"
[[ $(leftovers | sort) == "$(printf '%s\n' "$strangers" "$elsewhere" | sort)" ]] ||
  fail "the held save left: $(leftovers | tr '\n' ' ')"
echo "PASS: the next save removes the game's own abandoned temporary files, and only those"
