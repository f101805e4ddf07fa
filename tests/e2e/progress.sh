#!/usr/bin/env bash
# fingerfall --progress from a shell: it reads the history in the current
# directory and the desktop data folder's, names both, fits a terminal of
# 80x25 with the shell's prompt, draws the keyboard coloured in a terminal
# (tmux) and plain into a pipe or with NO_COLOR, lists every key with --all,
# and says when there is no history. It never takes over the screen and
# writes no file.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
e2e_init "$@"

fixtures=$SRC/tests/shell/fixtures
fixture=$fixtures/fingerfall-history-us.tsv
mkdir -p "$TMP/here" "$TMP/data/fingerfall"
header=$(head -n 1 "$fixture")
# The fixture's first five lines in the current directory, the rest in the
# data folder.
{ echo "$header"; sed -n 2,6p "$fixture"; } >"$TMP/here/fingerfall-history-us.tsv"
{ echo "$header"; sed -n '7,$p' "$fixture"; } >"$TMP/data/fingerfall/fingerfall-history-us.tsv"
run() { (cd "$TMP/here" && env XDG_DATA_HOME="$TMP/data" HOME="$TMP" "$@"); }

out=$(run "$BIN" --progress 2>"$TMP/err")
status=$?
[[ $status == 0 ]] || fail "--progress: status $status: $(cat "$TMP/err")"
[[ ! -s $TMP/err ]] || fail "--progress: something on stderr: $(cat "$TMP/err")"
[[ $out != *$'\e'* ]] || fail "--progress into a pipe has colour codes"
grep -qxF "  ~/here/fingerfall-history-us.tsv: 5 games" <<<"$out" ||
  fail "the current directory's history is not named: $out"
grep -qxF "  ~/data/fingerfall/fingerfall-history-us.tsv: 15 games, 2 damaged lines skipped" <<<"$out" ||
  fail "the data folder's history is not named: $out"
grep -qxF "Fingerfall progress on the us layout: 20 games, 2026-01-20 to 2026-02-14" <<<"$out" ||
  fail "not all games counted: $out"
# The keyboard as the fixture's report draws it (its figures do not depend
# on the day the test runs).
want_keys=$(grep -A5 '^Your keyboard' "$fixtures/progress-us.txt")
got_keys=$(grep -A5 '^Your keyboard' <<<"$out")
[[ $got_keys == "$want_keys" ]] || fail "the keyboard is not the fixture's: $got_keys"
[[ $(ls "$TMP/here") == fingerfall-history-us.tsv ]] || fail "--progress wrote a file: $(ls "$TMP/here")"

# --all: every key of the layout, and every race.
all=$(run "$BIN" --progress --all)
[[ $? == 0 ]] || fail "--progress --all failed"
keys=$(sed -n '/^Every key/,/^$/p' <<<"$all" | grep -c '^  [^ ]  ')
[[ $keys == 64 ]] || fail "--all lists $keys keys, not the layout's 64: $all"
grep -qF "  2026-02-14 21:30   32 WPM    12%" <<<"$all" || fail "--all does not list the last race: $all"

# In a terminal of 80x25: the whole report shows with a line left for the
# prompt, the screen is not taken over, and the keyboard is in colour.
# The shell's prompt after it is "$ ", as a shell would write it.
start_session 80 25 "cd '$TMP/here' && XDG_DATA_HOME='$TMP/data' HOME='$TMP' '$BIN' --progress; echo \$? >status; printf '\$ '; exec sleep 60"
wait_until 20 file_present "$TMP/here/status" || fail "in a terminal: --progress did not end"
wait_until 5 eval 'screen_text | grep -qx "\\$"' || fail "in a terminal: no prompt after the report"
tm capture-pane -p -t ff >"$TMP/plain"
tm capture-pane -e -p -t ff >"$TMP/pane"
head -n 1 "$TMP/plain" | grep -q '^Fingerfall progress on the us layout' ||
  fail "in 80x25: the report's first line scrolled away under the prompt: $(cat "$TMP/plain")"
# The home row as the game's keyboard has it: F's cell in band 2's colour
# (green on a bright background), A's in band 5's (red) with its mark.
row=$(grep -F 'D3' "$TMP/pane")
[[ $row =~ $'\e'\[([0-9]+\;)*102m[^$'\e']*F2 ]] || fail "in a terminal: F is not in band 2's colour: $(cat -v <<<"$row")"
[[ $row =~ $'\e'\[([0-9]+\;)*41m[^$'\e']*A5! ]] || fail "in a terminal: A is not in band 5's colour: $(cat -v <<<"$row")"
grep -qF '        A5! S3! D3  F2  G·  H4  J2  K3  L4! ;5! '"'"'·' "$TMP/plain" ||
  fail "in a terminal: the home row is not in its place: $(cat "$TMP/plain")"
tm kill-server >/dev/null 2>&1
# A server of its own: the one just killed may not have let its socket go.
SOCK="$SOCK-2"

start_session 80 25 "cd '$TMP/here' && NO_COLOR=1 XDG_DATA_HOME='$TMP/data' HOME='$TMP' '$BIN' --progress; echo \$? >status2"
wait_until 20 file_present "$TMP/here/status2" || fail "with NO_COLOR: --progress did not end"
tm capture-pane -e -p -t ff >"$TMP/pane"
grep -qF $'\e[3' "$TMP/pane" && fail "with NO_COLOR: colour codes: $(head -20 "$TMP/pane" | cat -v)"
grep -qF '        A5! S3! D3  F2' "$TMP/pane" || fail "with NO_COLOR: no keyboard: $(cat "$TMP/pane")"
tm kill-server >/dev/null 2>&1
rm -f "$TMP/here/status" "$TMP/here/status2"

# Another layout, with no history anywhere.
out=$(run "$BIN" --progress --layout dvorak)
[[ $? == 0 ]] || fail "--progress --layout dvorak failed"
want="No games on the dvorak layout yet: no fingerfall-history-dvorak.tsv in ~/here nor in ~/data/fingerfall."
[[ $(head -n 1 <<<"$out") == "$want" ]] || fail "no history: got: $out"
# The options file's layout when none is asked for.
printf '\001\000\001\000\001\000\000\000\002\000' >"$TMP/here/FF-C.TYP"
out=$(run "$BIN" --progress)
[[ $out == "No games on the dvorak layout yet"* ]] || fail "the stored layout was not taken: $out"
rm -f "$TMP/here/FF-C.TYP"

# Run inside the data folder, which is then also the current directory:
# its history is read once, whether the two paths are spelt alike or not
# (XDG_DATA_HOME through a link to it).
ln -s data "$TMP/data-link"
for xdg in "$TMP/data" "$TMP/data-link" "$TMP/data-link/"; do
  out=$(cd "$TMP/data/fingerfall" && env XDG_DATA_HOME="$xdg" HOME="$TMP" "$BIN" --progress 2>&1)
  [[ $? == 0 ]] || fail "in the data folder ($xdg): --progress failed: $out"
  grep -qxF "Fingerfall progress on the us layout: 15 games, 2026-01-28 to 2026-02-14" <<<"$out" ||
    fail "in the data folder ($xdg): the games were not counted once: $out"
  [[ $(grep -c "fingerfall-history-us.tsv: " <<<"$out") == 1 ]] ||
    fail "in the data folder ($xdg): the history is named more than once: $out"
done
echo "PASS"
