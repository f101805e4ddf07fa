# A whole visit in a real terminal, as a player makes it: "M" and a space
# typed before the program starts (monochrome, no title screen), the menu's
# keys, a short game lost on purpose through GAME OVER, the response chart
# and the name entry, EXIT with the exact bytes of both files, and a second
# start (colour, with the title) that shows the saved hall of fame.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
put_paragraphs

# ---- Start-up with keys typed ahead ----
start_session 80 25 "$(PAUSE_BEFORE=2 game_command .)"
# Typed while the shell still sleeps: they wait in the terminal's buffer.
tm send-keys -t ff M Space
title_seen=0
menu_up() {
  screen_has "Version 1.2" && title_seen=1
  screen_has "EXIT"
}
wait_until 30 menu_up || fail "the menu did not appear"
((title_seen == 0)) || fail "the title screen was shown although a space was typed ahead"

# Monochrome: the keyboard area black on white, the bar black on bright white.
bar_on() { colors_are $((19 + $1)) 35 "30 107"; }
plain_on() { colors_are $((19 + $1)) 35 "30 47"; }
wait_until 5 bar_on 1 || fail "monochrome: the bar on INTRODUCTION is $(cell_colors 20 35), expected black on bright white"
plain_on 2 || fail "monochrome: PLAY is $(cell_colors 21 35), expected black on white"
text_is 21 10 "Use ↑ and ↓" || fail "the menu's help is missing"

# ---- The menu's keys ----
menu_key() {
  local key=$1 item=$2
  tm send-keys -t ff "$key"
  wait_until 5 bar_on "$item" || fail "after $key the bar is not on item $item"
}
menu_key Down 2
plain_on 1 || fail "the bar left INTRODUCTION highlighted"
menu_key PgDn 6
menu_key PgUp 1
menu_key Up 1
menu_key Down 2
menu_key Down 3
menu_key Down 4
# CHANGE SKILL LEVEL steps through the skills and back, the bar staying.
for skill in Intermediate Advanced Beginner; do
  tm send-keys -t ff Enter
  wait_until 5 text_is 1 42 "$skill" || fail "CHANGE SKILL LEVEL did not show $skill: $(text_at 1 42 12)"
  bar_on 4 || fail "the bar left CHANGE SKILL LEVEL"
done
menu_key Down 5
# TURN SOUND ON/OFF: the first run has sound off; on shows the note glyph.
text_is 1 58 " " || fail "a first run has the sound on"
tm send-keys -t ff Enter
wait_until 5 text_is 1 58 "♫" || fail "TURN SOUND ON/OFF did not show the sound indicator"
menu_key Up 4
menu_key Up 3
menu_key Up 2

# ---- A short game, lost on purpose ----
tm send-keys -t ff Enter
wait_until 10 text_is 12 25 "Level 1.  New keys:  F J" || fail "the first level's banner did not appear"
# One hit: at a falling bomb (F or J) type both; one is the bomb's, and a
# wrong key in play only costs half a block.
score_is() { text_is 1 69 "$1"; }
for ((try = 0; try < 10; try++)); do
  wait_until 10 bomb_falls || fail "no bomb fell"
  tm send-keys -t ff f j
  wait_until 3 score_is " 20 " && break
done
score_is " 20 " || fail "hitting the bomb did not score 20: $(text_at 1 69 10)"
# Then keys that are in no play lose half a block each, until the letters
# of GAME OVER start to fly in on row 12 (a key during the second they then
# stand still would cut it short).
letters_fly() { row_text 12 | grep -q '[A-Z]'; }
for ((i = 0; i < 300; i++)); do
  letters_fly && break
  tm send-keys -t ff q
  sleep 0.2
done
# The inner letters land first (E at column 38, O at 41) and stand there
# while the others fly in; the whole of GAME OVER may show for only a moment,
# as its one-second wait ends at the next change of the clock's seconds.
inner_letters() { text_is 12 38 "E  O"; }
wait_until 20 inner_letters || fail "the game did not end with GAME OVER flying in"

# ---- The response chart ----
chart_up() { text_is 18 21 "Your average response time for each key."; }
wait_until 20 chart_up || fail "the response chart did not appear"
text_is 6 1 "Better" || fail "the chart has no 'Better'"
text_is 15 1 "Worse" || fail "the chart has no 'Worse'"
text_is 23 20 "(Please press the space bar to continue.)" || fail "no continue prompt under the chart"
labels=0
for col in 11 12; do
  label=$(text_at 16 $col 1)
  [[ $label == " " ]] && continue
  [[ $label == F && $col == 11 || $label == J && $col == 12 ]] || fail "column $col of the chart is labelled '$label'"
  labels=$((labels + 1))
  colors_are 16 $col "97 40" || fail "the label $label is $(cell_colors 16 $col), expected bright white"
  text_is 15 $col "█" || fail "the key $label has a label but no bar"
  colors_are 15 $col "37 40" || fail "the bar of $label is $(cell_colors 15 $col), expected white"
done
((labels > 0)) || fail "the chart shows no key although bombs were resolved"

# ---- The hall of fame takes the score ----
tm send-keys -t ff Space
wait_until 10 text_is 22 15 "Great score!!!  You made it into the hall of fame." ||
  fail "the name entry did not open"
wait_until 10 text_is 10 27 "        20" || fail "the new entry does not show the score 20: $(text_at 10 27 10)"
tm send-keys -t ff R O B U S T Enter
wait_until 10 bar_on 2 || fail "the menu did not come back after the name entry"
text_is 10 10 "ROBUST" || fail "the hall of fame does not show the name typed"
text_is 10 40 "B" || fail "the entry's skill letter is not B"

# ---- EXIT and the exact bytes ----
tm send-keys -t ff PgDn Enter
wait_until 20 file_present "$TMP/status" || fail "EXIT did not end the program"
[[ $(cat "$TMP/status") == 0 ]] || fail "EXIT: status $(cat "$TMP/status"): $(cat "$TMP/stderr.txt")"
[[ ! -s $TMP/stderr.txt ]] || fail "EXIT printed: $(cat "$TMP/stderr.txt")"
expect_terminal_restored "EXIT"

# Layout 0, display 0 (monochrome), skill 1, sound on (-1), starting keys 2.
printf '\x00\x00\x00\x00\x01\x00\xff\xff\x02\x00' >"$TMP/want.options"
# Record 1: the name in 16 bytes, 20 as an MBF single (00 00 20 84 is 10,
# one more in the exponent doubles it), six blanks, the skill letter. The
# empty places are zeros with the six blanks of the score field; the speed
# records carry five blanks and the skill letter of record 8 (a zero) in
# their reserved bytes.
{
  printf 'ROBUST          \x00\x00\x20\x85      B'
  for ((r = 2; r <= 8; r++)); do printf '\x00%.0s' {1..20}; printf '      \x00'; done
  for ((r = 9; r <= 16; r++)); do printf '\x00%.0s' {1..18}; printf '        \x00'; done
} >"$TMP/want.hall"
cmp -s "$TMP/FF-C.TYP" "$TMP/want.options" || fail "FF-C.TYP holds $(hex_of "$TMP/FF-C.TYP")"
cmp -s "$TMP/FF-H0.TYP" "$TMP/want.hall" || fail "FF-H0.TYP differs: $(cmp "$TMP/FF-H0.TYP" "$TMP/want.hall")"
tm kill-server >/dev/null 2>&1
reset_run_files

# ---- A second start: colour, the title, the saved hall of fame ----
start_session 80 25 "$(game_command .)"
wait_until 20 screen_has "Version 1.2" || fail "the second start did not show the title screen"
skip_title_to_menu "second start"
wait_until 5 colors_are 20 35 "34 106" || fail "colour: the bar is $(cell_colors 20 35), expected blue on light cyan"
colors_are 21 35 "36 44" || fail "colour: PLAY is $(cell_colors 21 35), expected cyan on blue"
wait_until 5 text_is 10 7 "1  ROBUST" || fail "the saved hall of fame is not shown: $(row_text 10)"
text_is 10 27 "        20   B" || fail "the saved score is not shown: $(row_text 10)"
text_is 1 58 "♫" || fail "the saved sound option was not taken"
text_is 1 42 "Beginner" || fail "the saved skill was not taken"
tm send-keys -t ff PgDn Enter
wait_until 20 file_present "$TMP/status" || fail "EXIT did not end the second run"
[[ $(cat "$TMP/status") == 0 ]] || fail "second EXIT: status $(cat "$TMP/status")"
expect_terminal_restored "second EXIT"
printf '\x00\x00\x01\x00\x01\x00\xff\xff\x02\x00' >"$TMP/want.options"
cmp -s "$TMP/FF-C.TYP" "$TMP/want.options" || fail "after the second run FF-C.TYP holds $(hex_of "$TMP/FF-C.TYP")"
cmp -s "$TMP/FF-H0.TYP" "$TMP/want.hall" || fail "the second run changed FF-H0.TYP"
echo "PASS: typed-ahead start, menu, a lost game, chart, name entry, EXIT bytes, second start"
