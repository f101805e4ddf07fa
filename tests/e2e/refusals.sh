#!/usr/bin/env bash
# Runs that must not start: no terminal, a terminal smaller than 80x25, or a
# command-line argument. Each prints one line on stderr, exits with its
# status, writes nothing on stdout and touches no data file.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
e2e_init "$@"
put_paragraphs

no_data_files() { [[ ! -e $TMP/FF-C.TYP && ! -e $TMP/FF-H0.TYP ]]; }
one_line() { [[ $(wc -l <"$1") == 1 && -s $1 ]]; }

# Not a terminal: stdin from /dev/null, stdout to a file.
(cd "$TMP" && "$BIN" </dev/null >notty.out 2>notty.err)
status=$?
[[ $status == 1 ]] || fail "without a terminal: status $status, expected 1"
one_line "$TMP/notty.err" || fail "without a terminal: stderr is not one line: $(cat "$TMP/notty.err")"
[[ ! -s $TMP/notty.out ]] || fail "without a terminal: something was written on stdout"
no_data_files || fail "without a terminal: a data file was created"

# An argument: usage, status 2.
(cd "$TMP" && "$BIN" --frobnicate </dev/null >usage.out 2>usage.err)
status=$?
[[ $status == 2 ]] || fail "with an argument: status $status, expected 2"
one_line "$TMP/usage.err" || fail "with an argument: stderr is not one line"
grep -qi usage "$TMP/usage.err" || fail "with an argument: no usage line: $(cat "$TMP/usage.err")"

# A terminal for stdin but stdout to a file, then a terminal that is too
# small, both in tmux.
start_session 80 25 "'$BIN' >half.out 2>half.err; echo \$? >half.status"
wait_until 20 file_present "$TMP/half.status" || fail "stdout not a terminal: the program did not end"
[[ $(cat "$TMP/half.status") == 1 ]] || fail "stdout not a terminal: status $(cat "$TMP/half.status"), expected 1"
one_line "$TMP/half.err" || fail "stdout not a terminal: stderr is not one line"
[[ ! -s $TMP/half.out ]] || fail "stdout not a terminal: output was written: $(head -c 80 "$TMP/half.out" | od -c | head -2)"
tm kill-server >/dev/null 2>&1

for size in "79 25" "80 24" "40 12"; do
  read -r cols rows <<<"$size"
  rm -f "$TMP/small.status" "$TMP/small.err"
  start_session "$cols" "$rows" "stty -a >before.stty; '$BIN' 2>small.err; echo \$? >small.status; stty -a >after.stty"
  wait_until 20 file_present "$TMP/small.status" || fail "${cols}x${rows}: the program did not end"
  [[ $(cat "$TMP/small.status") == 1 ]] || fail "${cols}x${rows}: status $(cat "$TMP/small.status"), expected 1"
  # Short lines, which no small terminal wraps.
  long=$(awk 'length > 40' "$TMP/small.err")
  [[ -z $long ]] || fail "${cols}x${rows}: a line of the message is wider than 40 columns: $long"
  grep -q "80x25" "$TMP/small.err" || fail "${cols}x${rows}: the message does not say 80x25: $(cat "$TMP/small.err")"
  grep -q "${cols}x${rows}" "$TMP/small.err" || fail "${cols}x${rows}: the message does not give the size: $(cat "$TMP/small.err")"
  wait_until 5 file_present "$TMP/after.stty" || fail "stty after the run failed"
  cmp -s "$TMP/before.stty" "$TMP/after.stty" || fail "${cols}x${rows}: the terminal modes changed"
  [[ $(pane_format '#{alternate_on}') == 0 ]] || fail "${cols}x${rows}: the alternate screen was entered"
  tm kill-server >/dev/null 2>&1
  rm -f "$TMP/before.stty" "$TMP/after.stty"
done
no_data_files || fail "a refused run created a data file"
echo "PASS: refusals"
