#!/usr/bin/env bash
# Colemak in a real terminal: `--layout colemak` plays T and N first, in the
# columns of the keys that carry them, and the typed characters shoot the
# bombs; the run ends by Ctrl-C and keeps Colemak and its own hall of fame; a
# later run without the option shows Colemak's home row in the introduction.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
cp "$SRC/data/FF-P2.TYP" "$TMP/FF-P2.TYP"

# game_command with arguments after the program.
run_with() {
  start_session 80 25 "stty -a >before.stty; env -u COLORTERM sh -c 'echo \$\$ >pid; exec \"\$0\" \"\$@\"' '$BIN' $* 2>stderr.txt; echo \$? >status; stty -a >after.stty; exec sleep 600"
}

run_with --layout colemak
skip_title_to_menu "--layout colemak"
tm send-keys -t ff Down Enter
wait_until 10 text_is 12 25 "Level 1.  New keys:  T N" ||
  fail "the first level's banner: $(text_at 12 25 30)"

# The column of the falling bomb, or nothing.
bomb_column() {
  screen_text | sed -n '4,20p' | perl -CS -ne 'my $i = index($_, "\x{25A0}"); if ($i >= 0) { print $i + 1; exit }'
}
score() { text_at 1 69 10 | tr -d ' '; }
hits=0
deadline=$((SECONDS + 40))
while ((hits < 4 && SECONDS < deadline)); do
  col=$(bomb_column)
  [[ -n $col ]] || { sleep 0.05; continue; }
  # T and N stand where the U.S. layout has F and J.
  case $col in
    32) key=t ;;
    44) key=n ;;
    *) fail "a bomb in column $col, where Colemak has neither T nor N" ;;
  esac
  before=$(score)
  tm send-keys -t ff -l "$key"
  changed() { [[ $(score) != "$before" ]]; }
  wait_until 5 changed || fail "typing $key under the bomb in column $col scored nothing (score $before)"
  hits=$((hits + 1))
  # The next bomb starts from the top.
  sleep 0.2
done
((hits == 4)) || fail "only $hits bombs were shot"
[[ $(score) == 80 ]] || fail "four hits of 10 x 2 keys should score 80, the panel shows $(score)"

# Ctrl-C ends the run as EXIT does: the options keep Colemak, the hall of
# fame is Colemak's own.
tm send-keys -t ff C-c
wait_until 20 file_present "$TMP/status" || fail "the program did not end on Ctrl-C"
[[ $(cat "$TMP/status") == 130 ]] || fail "Ctrl-C: status $(cat "$TMP/status"), expected 130"
expect_terminal_restored "--layout colemak"
[[ $(hex_of "$TMP/FF-C.TYP" | cut -d' ' -f1-2) == "02 00" ]] || fail "FF-C.TYP does not keep layout 2: $(hex_of "$TMP/FF-C.TYP")"
[[ $(file_size "$TMP/FF-H2.TYP") == 432 ]] || fail "FF-H2.TYP is $(file_size "$TMP/FF-H2.TYP") bytes, expected 432"
[[ ! -e $TMP/FF-H0.TYP ]] || fail "a Colemak run wrote the U.S. hall of fame"
tm kill-server >/dev/null 2>&1
reset_run_files

# Without the option: still Colemak, in the introduction's diagram.
run_with
skip_title_to_menu "the run after"
tm send-keys -t ff Enter
wait_until 10 screen_has "Welcome to Fingerfall" || fail "the introduction did not open"
tm send-keys -t ff Space
wait_until 10 text_is 23 20 "│ A │ R │ S │ T │       │ N │ E │ I │ O │" ||
  fail "the home-row diagram is not Colemak's: $(text_at 23 20 41)"
text_is 15 1 "index fingers should be on the T and N keys." || fail "the home keys' sentence: $(text_at 15 1 50)"
tm send-keys -t ff Escape
wait_until 10 screen_has EXIT || fail "Esc did not return to the menu"
tm send-keys -t ff PgDn Enter
wait_until 20 file_present "$TMP/status" || fail "the program did not exit after EXIT"
[[ $(cat "$TMP/status") == 0 ]] || fail "EXIT: status $(cat "$TMP/status"), expected 0"
[[ $(hex_of "$TMP/FF-C.TYP" | cut -d' ' -f1-2) == "02 00" ]] || fail "the second run lost the layout: $(hex_of "$TMP/FF-C.TYP")"
echo "PASS: layouts"
