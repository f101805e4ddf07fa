#!/usr/bin/env bash
# German in a real terminal, typed as a German keyboard sends it (UTF-8):
# ö shoots its bomb in the column of the key that carries it, and a name
# typed with ß and ä into the hall of fame is saved as code page 437 bytes
# (0xE1, 0x84) in German's own FF-H4.TYP.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
[[ -f $SRC/data/FF-P4.TYP ]] || fail "no German paragraph file in $SRC/data"
cp "$SRC/data/FF-P4.TYP" "$TMP/FF-P4.TYP"
# German, colour, Beginner, sound off, eight keys from the start: F J D K S L
# A Ö, so that ö's bombs come one in eight.
printf '\x04\x00\x01\x00\x01\x00\x00\x00\x08\x00' >"$TMP/FF-C.TYP"

start_session 80 25 "$(game_command .)"
skip_title_to_menu "German"
tm send-keys -t ff Down Enter
wait_until 10 text_is 12 25 "Level 4.  New keys:  A Ö" || fail "the first level's banner: $(text_at 12 25 30)"

# The falling bomb as "row column", or nothing.
falling_bomb() {
  screen_text | sed -n '4,22p' |
    perl -CS -ne 'my $i = index($_, "\x{25A0}"); if ($i >= 0) { print $. + 3, " ", $i + 1; exit }'
}
score() { text_at 1 69 10 | tr -d ' '; }
# The home row's keys by their columns (14 + 4 x cell + 2), as tmux sends
# their bytes: ö is C3 B6.
declare -A key_at=([20]=61 [24]=73 [28]=64 [32]=66 [44]=6a [48]=6b [52]=6c [56]="c3 b6")
# Every other key's bomb is shot low, where a hit moves the level on least,
# so that the level lasts until ö's bombs come.
umlaut_hits=0
deadline=$((SECONDS + 80))
while ((umlaut_hits == 0 && SECONDS < deadline)); do
  read -r row col <<<"$(falling_bomb)"
  [[ -n ${col:-} ]] || { sleep 0.02; continue; }
  [[ -n ${key_at[$col]:-} ]] || fail "a bomb in column $col, where none of the eight keys is"
  ((col == 56 || row >= 20)) || continue
  before=$(score)
  # shellcheck disable=SC2086
  tm send-keys -t ff -H ${key_at[$col]}
  changed() { [[ $(score) != "$before" ]]; }
  wait_until 5 changed || fail "typing ${key_at[$col]} under the bomb in column $col (row $row) scored nothing"
  ((col == 56)) && umlaut_hits=$((umlaut_hits + 1))
  col=
done
((umlaut_hits == 1)) || fail "no bomb of ö came in 80 s"

# Keys on no bomb's key (q is no key of the first levels) cost shields
# until the game is over; then the chart, and the name entry.
letters_fly() { row_text 12 | grep -q '[A-Z]'; }
for ((i = 0; i < 300; i++)); do
  letters_fly && break
  tm send-keys -t ff q
  sleep 0.2
done
chart_up() { text_is 18 21 "Your average response time for each key."; }
wait_until 30 chart_up || fail "the response chart did not appear"
tm send-keys -t ff Space
wait_until 10 screen_has "You made it into the hall of fame." || fail "the name entry did not open"
# "Weiß Bär" as UTF-8.
tm send-keys -t ff -H 57 65 69 c3 9f 20 42 c3 a4 72
tm send-keys -t ff Enter
wait_until 10 screen_has "Weiß Bär" || fail "the hall of fame does not show the name typed"
tm send-keys -t ff PgDn Enter
wait_until 20 file_present "$TMP/status" || fail "EXIT did not end the program"
[[ $(cat "$TMP/status") == 0 ]] || fail "EXIT: status $(cat "$TMP/status"): $(cat "$TMP/stderr.txt")"
expect_terminal_restored "EXIT"
[[ $(hex_of "$TMP/FF-C.TYP" | cut -d' ' -f1-2) == "04 00" ]] || fail "FF-C.TYP does not keep German: $(hex_of "$TMP/FF-C.TYP")"
[[ $(file_size "$TMP/FF-H4.TYP") == 432 ]] || fail "FF-H4.TYP is $(file_size "$TMP/FF-H4.TYP") bytes"
[[ ! -e $TMP/FF-H0.TYP ]] || fail "a German run wrote the U.S. hall of fame"
name=$(head -c 16 "$TMP/FF-H4.TYP" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
[[ $name == "57 65 69 e1 20 42 84 72 20 20 20 20 20 20 20 20" ]] ||
  fail "the name is saved as $name, not as code page 437 (ß E1, ä 84)"
echo "PASS: layout_german"
