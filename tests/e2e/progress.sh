#!/usr/bin/env bash
# fingerfall --progress from a shell: it reads the history in the current
# directory and the desktop data folder's, names both, prints in colour in a
# terminal (tmux) and plain into a pipe or with NO_COLOR, and says when there
# is no history. It never takes over the screen and writes no file.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
e2e_init "$@"

fixture=$SRC/tests/shell/fixtures/fingerfall-history-us.tsv
mkdir -p "$TMP/here" "$TMP/data/fingerfall"
header=$(head -n 1 "$fixture")
# The fixture's first five games in the current directory, the rest in the
# data folder.
{ echo "$header"; sed -n 2,6p "$fixture"; } >"$TMP/here/fingerfall-history-us.tsv"
{ echo "$header"; sed -n '7,$p' "$fixture"; } >"$TMP/data/fingerfall/fingerfall-history-us.tsv"
run() { (cd "$TMP/here" && env XDG_DATA_HOME="$TMP/data" HOME="$TMP" "$@"); }

out=$(run "$BIN" --progress 2>"$TMP/err")
status=$?
[[ $status == 0 ]] || fail "--progress: status $status: $(cat "$TMP/err")"
[[ ! -s $TMP/err ]] || fail "--progress: something on stderr: $(cat "$TMP/err")"
[[ $out != *$'\e'* ]] || fail "--progress into a pipe has colour codes"
grep -qxF "  ~/here/fingerfall-history-us.tsv (5 games)" <<<"$out" ||
  fail "the current directory's history is not named: $out"
grep -qxF "  ~/data/fingerfall/fingerfall-history-us.tsv (7 games)" <<<"$out" ||
  fail "the data folder's history is not named: $out"
grep -qxF "12 games, 1 h 44 min played, 2026-02-01 to 2026-02-12." <<<"$out" || fail "not all games counted: $out"
[[ $(ls "$TMP/here") == fingerfall-history-us.tsv ]] || fail "--progress wrote a file: $(ls "$TMP/here")"

# In a terminal: colour, and the shell's prompt still there above it (the
# screen was not taken over).
start_session 80 40 "echo BEFORE; cd '$TMP/here' && XDG_DATA_HOME='$TMP/data' HOME='$TMP' '$BIN' --progress; echo \$? >status"
wait_until 20 file_present "$TMP/here/status" || fail "in a terminal: --progress did not end"
tm capture-pane -e -p -t ff >"$TMP/pane"
grep -qF $'\e[32m↑ faster' "$TMP/pane" || grep -qF $'\e[32m\xe2\x86\x91 faster' "$TMP/pane" ||
  fail "in a terminal: no colour: $(head -20 "$TMP/pane" | cat -v)"
tm capture-pane -p -S - -t ff | grep -qx BEFORE || fail "in a terminal: the screen was taken over"
tm kill-server >/dev/null 2>&1

start_session 80 40 "cd '$TMP/here' && NO_COLOR=1 XDG_DATA_HOME='$TMP/data' HOME='$TMP' '$BIN' --progress; echo \$? >status2"
wait_until 20 file_present "$TMP/here/status2" || fail "with NO_COLOR: --progress did not end"
tm capture-pane -e -p -t ff >"$TMP/pane"
grep -qF $'\e[3' "$TMP/pane" && fail "with NO_COLOR: colour codes: $(head -20 "$TMP/pane" | cat -v)"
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
  grep -q "^7 games, .* played, 2026-02-06 to 2026-02-12\.$" <<<"$out" ||
    fail "in the data folder ($xdg): the games were not counted once: $out"
  [[ $(grep -c "fingerfall-history-us.tsv (" <<<"$out") == 1 ]] ||
    fail "in the data folder ($xdg): the history is named more than once: $out"
done
echo "PASS"
