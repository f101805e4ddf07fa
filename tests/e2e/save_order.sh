#!/usr/bin/env bash
# A save outlasts a crash of the machine only when the new file's bytes are
# on the disk before it takes the old one's name, and the folder is flushed
# after: a rename that reaches the disk before the data leaves an empty hall
# of fame. The real program is run with a small library (save_order_shim.c)
# that records its flushes and renames in the order they happen; EXIT must
# flush each temporary file, rename it over FF-H0.TYP and FF-C.TYP, then
# flush the folder.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
put_paragraphs

${CC:-cc} -shared -fPIC -O1 -o "$TMP/save_order_shim.so" "$SRC/tests/e2e/save_order_shim.c" -ldl 2>"$TMP/cc.err" ||
  fail "cannot build the recording library: $(cat "$TMP/cc.err")"

# A run built with AddressSanitizer wants its runtime first; the recording
# library changes nothing it checks.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
mkdir -p "$TMP/play"
cp "$TMP/FF-P0.TYP" "$TMP/play/"
start_session 80 25 "$(game_command play env LD_PRELOAD="$TMP/save_order_shim.so" FF_SAVE_ORDER_LOG="$TMP/order.log" \
  ASAN_OPTIONS="$asan_options")"
skip_title_to_menu "save order"
: >"$TMP/order.log" # what start-up did is not the save
tm send-keys -t ff PgDn Enter
wait_until 20 file_present "$TMP/status" || fail "EXIT did not end the program"
[[ $(cat "$TMP/status") == 0 ]] || fail "EXIT ended with status $(cat "$TMP/status"): $(cat "$TMP/stderr.txt")"

dir=$(cd "$TMP/play" && pwd -P)
for name in FF-H0.TYP FF-C.TYP; do
  verdict=$(DIR=$dir NAME=$name perl -ne '
    chomp;
    my ($what, $a, $b) = split / /;
    my $file = "$ENV{DIR}/$ENV{NAME}";
    if ($what eq "fsync") {
      $flushed{$a} = 1;
      $dir_after = 1 if $renamed && $a eq $ENV{DIR};
    } elsif ($what eq "rename" && $b eq $file) {
      $temp = $a;
      $renamed = 1;
      $before = $flushed{$a};
    }
    END {
      if (!$renamed) { print "no rename over $ENV{NAME}"; exit }
      if ($temp !~ m{^\Q$file\E\.}) { print "renamed from $temp, not a temporary file beside it"; exit }
      if (!$before) { print "$temp was renamed over it without being flushed first"; exit }
      if (!$dir_after) { print "the folder was not flushed after the rename"; exit }
      print "ok";
    }' "$TMP/order.log")
  [[ $verdict == ok ]] || fail "$name: $verdict; the calls were: $(tr '\n' ';' <"$TMP/order.log")"
done
echo "PASS: each file is flushed before it is renamed into place, and the folder after"
