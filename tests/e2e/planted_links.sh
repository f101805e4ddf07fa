#!/usr/bin/env bash
# Two users share a hall-of-fame folder: a group folder (2775) and one open
# to all without the sticky bit (0777). The other user plants FF-H0.TYP and
# FF-C.TYP there as links to a private file of the player's (0600), before
# the game starts or while it runs. The game shows nothing of that file,
# writes none of it into the files it saves, leaves it as it was, and says
# once the terminal is given back which file it did not read and why.
# Last, two members of the group save in turn in its folder.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"

if [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null 2>&1; then
  echo "SKIP: planted links: two users need root and setpriv to be set up"
  exit 0
fi
# Numbers no account here has: the messages then name them as "uid N's".
PLAYER=23401
STRANGER=23402
TEAM=23403
as_stranger() { setpriv --reuid=$STRANGER --regid=$TEAM --clear-groups "$@"; }

# The program where the player may run it; the paragraph file is then read
# from the folder played in.
chmod 755 "$TMP"
mkdir -p "$TMP/bin"
cp "$BIN" "$TMP/bin/fingerfall"
chmod 755 "$TMP/bin" "$TMP/bin/fingerfall"
BIN=$TMP/bin/fingerfall

# The player's private file: its first 16 bytes would show as the first
# name of the hall of fame.
mkdir -p "$TMP/home"
for ((i = 0; i < 40; i++)); do printf 'MY BANK PIN 4711'; done >"$TMP/home/secret"
cp "$TMP/home/secret" "$TMP/secret.copy"
chown -R $PLAYER:$PLAYER "$TMP/home"
chmod 700 "$TMP/home"
chmod 600 "$TMP/home/secret"

shared_folder() {
  local name=$1 mode=$2
  mkdir -p "$TMP/$name"
  cp "$SRC/data/FF-P0.TYP" "$TMP/$name/FF-P0.TYP"
  chmod 644 "$TMP/$name/FF-P0.TYP"
  chown $STRANGER:$TEAM "$TMP/$name"
  chmod "$mode" "$TMP/$name"
}

plant() {
  local dir=$1
  as_stranger ln -sfn "$TMP/home/secret" "$TMP/$dir/FF-H0.TYP" || fail "the stranger could not plant FF-H0.TYP in $dir"
  as_stranger ln -sfn "$TMP/home/secret" "$TMP/$dir/FF-C.TYP" || fail "the stranger could not plant FF-C.TYP in $dir"
}

# Runs the game as the player in DIR, goes to the menu, runs HOOK there,
# then EXIT; checks what the player saw and what was saved. NOTICE is what
# the message after the run says of each file.
play_and_check() {
  local what=$1 dir=$2 notice=$3 hook=$4
  reset_run_files
  start_session 80 25 "$(game_command "$dir" setpriv --reuid=$PLAYER --regid=$PLAYER --groups=$TEAM)"
  skip_title_to_menu "$what"
  ! screen_has "BANK" || fail "$what: the private file shows on the screen"
  $hook "$dir"
  tm send-keys -t ff PgDn Enter
  wait_until 20 file_present "$TMP/status" || fail "$what: EXIT did not end the program"
  [[ $(cat "$TMP/status") == 0 ]] || fail "$what: status $(cat "$TMP/status"): $(cat "$TMP/stderr.txt")"
  expect_terminal_restored "$what"
  cmp -s "$TMP/home/secret" "$TMP/secret.copy" || fail "$what: the private file was changed"
  local name
  for name in FF-H0.TYP FF-C.TYP; do
    [[ -f $TMP/$dir/$name && ! -L $TMP/$dir/$name ]] || fail "$what: $name is not a file of its own after EXIT"
    [[ $(stat -c %u "$TMP/$dir/$name") == "$PLAYER" ]] || fail "$what: $name is not the player's after EXIT"
    ! grep -q -e BANK -e 4711 "$TMP/$dir/$name" || fail "$what: $name carries the private file's bytes: $(hex_of "$TMP/$dir/$name")"
  done
  grep -qF "fingerfall: FF-H0.TYP was not read$notice: it is a link of uid $STRANGER's" "$TMP/stderr.txt" ||
    fail "$what: the message does not say that FF-H0.TYP was not read and why: $(cat "$TMP/stderr.txt")"
  tm kill-server >/dev/null 2>&1
}

nothing() { :; }
plant_now() { plant "$1"; }

shared_folder group 2775
plant group
play_and_check "planted in a group folder" group "" nothing
grep -qF "fingerfall: FF-C.TYP was not read: it is a link of uid $STRANGER's" "$TMP/stderr.txt" ||
  fail "planted in a group folder: the message does not name FF-C.TYP: $(cat "$TMP/stderr.txt")"

shared_folder open 0777
plant open
play_and_check "planted in an open folder" open "" nothing

# Planted while the game runs: the save reads the hall again, under its lock,
# to merge another game's scores; the link must not be read then either.
shared_folder during 2775
play_and_check "planted during the game" during " again at EXIT" plant_now

# The group's folder shared as a group shares it, with the default umask
# 022: each member's file is 0644, which the next member may not write but
# may replace, as the folder allows. Every member's EXIT saves, with status
# 0 and nothing to say.
MEMBER=23404
save_as_member() {
  local uid=$1 what="a shared folder, as uid $1"
  reset_run_files
  start_session 80 25 "umask 022; $(game_command team setpriv --reuid="$uid" --regid="$uid" --groups=$TEAM)"
  skip_title_to_menu "$what"
  tm send-keys -t ff PgDn Enter
  wait_until 20 file_present "$TMP/status" || fail "$what: EXIT did not end the program"
  [[ $(cat "$TMP/status") == 0 && ! -s $TMP/stderr.txt ]] ||
    fail "$what: status $(cat "$TMP/status"): $(cat "$TMP/stderr.txt")"
  local name
  for name in FF-H0.TYP FF-C.TYP; do
    [[ $(stat -c '%u %g %a' "$TMP/team/$name") == "$uid $TEAM 644" ]] ||
      fail "$what: $name is $(stat -c '%u %g %a' "$TMP/team/$name") after the save"
  done
  tm kill-server >/dev/null 2>&1
}
shared_folder team 2775
save_as_member $PLAYER
save_as_member $MEMBER
save_as_member $PLAYER

echo "PASS: planted links are not followed, in a group folder and an open one, before the game and during it;"
echo "      every member's save lands in a group's folder"
