# EXIT when the directory will not take the files: read-only (the program run
# as a user who may not write there) and full (a small filesystem filled to
# the last byte). Either way the terminal is given back first, then a clear
# message stays readable on it, the exit status is not 0, and the files of
# the previous run are left exactly as they were, with no temporary file
# left beside them.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"

mounted=""
cleanup_all() {
  [[ -n $mounted ]] && umount "$mounted" >/dev/null 2>&1
  e2e_cleanup
}
trap cleanup_all EXIT

# The files a previous run left: skill Beginner, sound off, and one score.
previous_files() {
  local dir=$1
  printf '\x00\x00\x01\x00\x01\x00\x00\x00\x02\x00' >"$dir/FF-C.TYP"
  {
    printf 'EARLIER         \x00\x00\x48\x88      B'
    for ((r = 2; r <= 8; r++)); do printf '\x00%.0s' {1..20}; printf '      \x00'; done
    for ((r = 9; r <= 16; r++)); do printf '\x00%.0s' {1..18}; printf '        \x00'; done
  } >"$dir/FF-H0.TYP"
  cp "$dir/FF-C.TYP" "$TMP/previous.options"
  cp "$dir/FF-H0.TYP" "$TMP/previous.hall"
}

# Runs the program in DIR (with the prefix words), changes the skill so that
# there is something new to save, and chooses EXIT, which must fail.
exit_must_fail() {
  local what=$1 dir=$2 reason=$3
  shift 3
  reset_run_files
  STDERR_ON_SCREEN=1 start_session 80 25 "$(STDERR_ON_SCREEN=1 game_command "$dir" "$@")"
  skip_title_to_menu "$what"
  text_is 10 10 "EARLIER" || fail "$what: the previous hall of fame was not read: $(row_text 10)"
  tm send-keys -t ff Down Down Down Enter
  wait_until 5 text_is 1 42 "Intermediate" || fail "$what: CHANGE SKILL LEVEL did not take"
  tm send-keys -t ff PgDn Enter
  wait_until 20 file_present "$TMP/status" || fail "$what: EXIT did not end the program"
  [[ $(cat "$TMP/status") != 0 ]] || fail "$what: a failed save ended with status 0"
  expect_terminal_restored "$what"
  # On the shell's screen, after the game's screen was left: the message
  # names the file and the reason.
  wait_until 5 screen_has "FF-H0.TYP" || fail "$what: no message names the file"
  screen_has "$reason" || fail "$what: the message does not say '$reason'"
  cmp -s "$TMP/$dir/FF-C.TYP" "$TMP/previous.options" || fail "$what: FF-C.TYP was changed"
  cmp -s "$TMP/$dir/FF-H0.TYP" "$TMP/previous.hall" || fail "$what: FF-H0.TYP was changed"
  local left
  left=$(cd "$TMP/$dir" && ls -A | grep -v -x -e FF-P0.TYP -e FF-C.TYP -e FF-H0.TYP -e filler | tr '\n' ' ')
  [[ -z $left ]] || fail "$what: files left behind: $left"
  tm kill-server >/dev/null 2>&1
}

ran=0

# ---- A read-only directory ----
# Root may write anywhere, so as root the program runs as nobody; the binary
# and the directory must then be reachable by nobody.
chmod 755 "$TMP"
mkdir -p "$TMP/bin" "$TMP/ro"
cp "$BIN" "$TMP/bin/fingerfall"
chmod 755 "$TMP/bin" "$TMP/bin/fingerfall"
cp "$SRC/data/FF-P0.TYP" "$TMP/ro/FF-P0.TYP"
previous_files "$TMP/ro"
chmod 644 "$TMP/ro/"*
chmod 555 "$TMP/ro"
prefix=()
if [[ $(id -u) == 0 ]]; then
  if command -v setpriv >/dev/null 2>&1 && id nobody >/dev/null 2>&1; then
    prefix=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
  else
    echo "SKIP: read-only directory: running as root without setpriv or a user nobody"
    prefix=(skip)
  fi
fi
if [[ ${prefix[0]:-} != skip ]]; then
  saved_bin=$BIN
  BIN=$TMP/bin/fingerfall
  exit_must_fail "read-only directory" ro "Permission denied" "${prefix[@]}"
  BIN=$saved_bin
  ran=$((ran + 1))
fi

# ---- A full filesystem ----
mkdir -p "$TMP/full"
if [[ $(id -u) == 0 ]] && mount -t tmpfs -o size=256k,mode=755 tmpfs "$TMP/full" 2>/dev/null; then
  mounted=$TMP/full
  cp "$SRC/data/FF-P0.TYP" "$TMP/full/FF-P0.TYP"
  previous_files "$TMP/full"
  # Every block taken: the first byte of a new file finds no room.
  dd if=/dev/zero of="$TMP/full/filler" bs=4k >/dev/null 2>&1 || true
  dd if=/dev/zero of="$TMP/full/filler" bs=1 oflag=append conv=notrunc >/dev/null 2>&1 || true
  exit_must_fail "full filesystem" full "No space left on device"
  ran=$((ran + 1))
else
  echo "SKIP: full filesystem: cannot mount a small tmpfs here (needs root)"
fi

((ran > 0)) || { echo "SKIP: no disk fault could be set up"; exit 0; }
echo "PASS: EXIT in a read-only directory and on a full filesystem ($ran of 2 set up)"
