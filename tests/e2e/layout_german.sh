#!/usr/bin/env bash
# German in a real terminal, typed as a German keyboard sends it (UTF-8):
# ö and ß shoot their bombs in the columns of the keys that carry them, € is
# a miss, and a name typed with ß and ä (and an ã, which is refused) into the
# hall of fame is saved as code page 437 bytes (0xE1, 0x84) in German's own
# FF-H4.TYP.
#
# Games started within the same three seconds of the day drop the same
# bombs. Each game here is started from the menu at a time of day whose first
# bomb, on the headless machine (window_check first-bomb), is the letter's;
# the game's clock is moved there by its time zone.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
BUILD=$(dirname "$BIN")
[[ -f $BUILD/cmake_install.cmake ]] || BUILD=$(dirname "$BUILD")
[[ -x $BUILD/window_check ]] || fail "$BUILD/window_check was not built"
[[ -f $SRC/data/FF-P4.TYP ]] || fail "no German paragraph file in $SRC/data"
cp "$SRC/data/FF-P4.TYP" "$TMP/FF-P4.TYP"

# The falling bomb as "row column", or nothing.
falling_bomb() {
  screen_text | sed -n '4,22p' |
    perl -CS -ne 'my $i = index($_, "\x{25A0}"); if ($i >= 0) { print $. + 3, " ", $i + 1; exit }'
}

# first_bomb_game <keys from the start> <column> <banner>: the options file
# says German, colour, Beginner, sound off and the keys; the game is played
# from the menu at a time whose first bomb falls in the column, and that
# bomb is waiting to be shot.
first_bomb_game() {
  local keys=$1 column=$2 banner=$3
  printf "\\x04\\x00\\x01\\x00\\x01\\x00\\x00\\x00\\x$(printf %02x "$keys")\\x00" >"$TMP/FF-C.TYP"
  local play_at=$(($(date +%s) + 12))  # when PLAY is to be chosen (UTC seconds)
  local now_of_day=$((play_at % 86400)) k day= col
  for ((k = now_of_day / 3 + 1; k < now_of_day / 3 + 400; k++)); do
    rm -rf "$TMP/headless" && mkdir "$TMP/headless" && cp "$TMP/FF-C.TYP" "$TMP/FF-P4.TYP" "$TMP/headless/"
    if [[ $("$BUILD/window_check" first-bomb "$TMP/headless" $((3 * k % 86400))) == "$column" ]]; then
      day=$((3 * k % 86400))
      break
    fi
  done
  [[ -n $day ]] || fail "no time of day drops the first bomb in column $column on the headless machine"
  local ahead=$(((day - now_of_day + 86400) % 86400))
  local zone
  zone=$(printf 'FFT-%02d:%02d:%02d' $((ahead / 3600)) $((ahead / 60 % 60)) $((ahead % 60)))
  start_session 80 25 "$(game_command . env TZ="$zone")"
  skip_title_to_menu "German with $keys keys"
  (($(date +%s) < play_at)) || fail "the menu came after the planned start"
  while (($(date +%s) < play_at)); do sleep 0.02; done
  tm send-keys -t ff Down Enter
  wait_until 10 text_is 12 25 "$banner" || fail "the first level's banner: $(text_at 12 25 30)"
  bomb_falls() { [[ -n $(falling_bomb) ]]; }
  wait_until 15 bomb_falls || fail "no bomb fell"
  read -r _ col <<<"$(falling_bomb)"
  [[ $col == "$column" ]] || fail "the first bomb fell in column $col, not in $column as on the headless machine"
}

# ö: the home row's tenth cell, column 14 + 4 x 10 + 2; eight keys from the
# start (F J D K S L A Ö), each hit worth 80.
first_bomb_game 8 56 "Level 4.  New keys:  A Ö"
tm send-keys -t ff -H c3 b6
wait_until 5 text_is 1 69 " 80 " || fail "ö typed as UTF-8 did not shoot its bomb: $(text_at 1 69 10)"
# €, which code page 437 cannot show, is a key off the layout: a miss, half a
# block of the shields (the gauge left of the keyboard), never nothing.
gauge() {
  local g='' r
  for r in 20 21 22 23 24 25; do g+=$(text_at "$r" 4 1); done
  printf '%s' "$g"
}
gauge_is() { [[ $(gauge) == "$1" ]]; }
gauge_is "██████" || fail "the shields are not full after the first hit: $(gauge)"
tm send-keys -t ff -H e2 82 ac
wait_until 10 gauge_is "▄█████" || fail "€ typed as UTF-8 cost no shields: $(gauge)"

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
# "Weiß Bär" as UTF-8, with ã (not in code page 437) after the ß: refused,
# and the name keeps the rest.
tm send-keys -t ff -H 57 65 69 c3 9f c3 a3 20 42 c3 a4 72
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
tm kill-server >/dev/null 2>&1
reset_run_files

# ß: the digit row's twelfth cell, column 14 + 4 x 11; it is the 29th key,
# so 30 keys from the start, each hit worth 300.
first_bomb_game 30 58 "Level 15.  New keys:  ß V"
tm send-keys -t ff -H c3 9f
wait_until 5 text_is 1 69 " 300 " || fail "ß typed as UTF-8 did not shoot its bomb: $(text_at 1 69 10)"
tm send-keys -t ff C-c
wait_until 20 file_present "$TMP/status" || fail "the program did not end on Ctrl-C"
echo "PASS: layout_german"
