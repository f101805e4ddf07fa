#!/usr/bin/env bash
# German in a real terminal, typed as a German keyboard sends it (UTF-8):
# ö and ß shoot their bombs in the columns of the keys that carry them, € is
# a miss, and a name typed with ß and ä (and an ã, which is refused) into the
# hall of fame is saved as code page 437 bytes (0xE1, 0x84) in German's own
# FF-H4.TYP.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
source "$(dirname "$0")/national_helpers.bash"
e2e_init "$@"
national_init

# ö: the home row's tenth cell, the eighth key; eight keys from the start
# (F J D K S L A Ö), each hit worth 80.
national_layout de "ö"
[[ $LAYOUT == 4 && $KEY == 8 && $COLUMN == 56 && $PAGE == 437 ]] ||
  fail "ö is key $KEY in column $COLUMN of layout $LAYOUT (page $PAGE), not German's key 8 in column 56"
first_bomb_game 8 "$COLUMN" "Ö"
shoot "ö" 80

# €, which code page 437 cannot show, is a key off the layout: a miss, half a
# block of the shields (the gauge left of the keyboard), never nothing.
gauge() {
  local g='' r
  for r in 20 21 22 23 24 25; do g+=$(text_at "$r" 4 1); done
  printf '%s' "$g"
}
gauge_is() { [[ $(gauge) == "$1" ]]; }
gauge_is "██████" || fail "the shields are not full after the first hit: $(gauge)"
type_utf8 "€"
wait_until 10 gauge_is "▄█████" || fail "€ typed as UTF-8 cost no shields: $(gauge)"

lose_to_name_entry
# ã (not in code page 437) first: refused, and the name keeps the rest.
type_utf8 "ã"
name_saved_as "Weiß Bär" "57 65 69 e1 20 42 84 72 20 20 20 20 20 20 20 20"
[[ $(hex_of "$TMP/FF-C.TYP" | cut -d' ' -f1-2) == "04 00" ]] || fail "FF-C.TYP does not keep German: $(hex_of "$TMP/FF-C.TYP")"
tm kill-server >/dev/null 2>&1
reset_run_files

# ß: the digit row's twelfth cell, the 29th key, so 30 keys from the start,
# each hit worth 300.
national_layout de "ß"
[[ $KEY == 29 && $COLUMN == 58 ]] || fail "ß is key $KEY in column $COLUMN, not German's key 29 in column 58"
first_bomb_game 30 "$COLUMN" "ß"
shoot "ß" 300
tm send-keys -t ff C-c
wait_until 20 file_present "$TMP/status" || fail "the program did not end on Ctrl-C"
echo "PASS: layout_german"
