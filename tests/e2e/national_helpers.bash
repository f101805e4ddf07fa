# shellcheck shell=bash
# Shared by the terminal scripts of the layouts in a code page of their own
# (sourced after tmux_helpers.bash and robust_helpers.bash; not a test of its
# own): their letters typed as a national keyboard sends them (UTF-8), found
# on the layout's keys through window_check, whatever the layout's grid.

# national_init: BUILD and CHECK (window_check), after e2e_init.
national_init() {
  BUILD=$(dirname "$BIN")
  [[ -f $BUILD/cmake_install.cmake ]] || BUILD=$(dirname "$BUILD")
  CHECK=$BUILD/window_check
  [[ -x $CHECK ]] || fail "$CHECK was not built"
}

# national_layout <name> <letter>: LAYOUT (its number), KEY (the letter's key
# index), COLUMN (where its bombs fall) and PAGE (the layout's code page),
# for the script.
# shellcheck disable=SC2034
# A layout that is not there yet skips the test (status 77), saying so.
national_layout() {
  local found status
  found=$("$CHECK" key "$1" "$2")
  status=$?
  if ((status == 1)); then
    echo "SKIP: no layout '$1' yet: this test runs once it is one of the game's layouts"
    exit 77
  fi
  ((status == 0)) || fail "layout $1 has no key for $2"
  read -r LAYOUT KEY COLUMN PAGE <<<"$found"
  [[ -f $SRC/data/FF-P$LAYOUT.TYP ]] || fail "no paragraph file FF-P$LAYOUT.TYP for layout $1"
  cp "$SRC/data/FF-P$LAYOUT.TYP" "$TMP/"
}

# The falling bomb as "row column", or nothing.
falling_bomb() {
  screen_text | sed -n '4,22p' |
    perl -CS -ne 'my $i = index($_, "\x{25A0}"); if ($i >= 0) { print $. + 3, " ", $i + 1; exit }'
}

# type_utf8 <text>: its UTF-8 bytes typed into the pane, as a terminal sends
# what a national keyboard types.
type_utf8() {
  local bytes
  read -ra bytes <<<"$(printf '%s' "$1" | od -An -v -tx1 | tr -s ' \n' ' ')"
  tm send-keys -t ff -H "${bytes[@]}"
}

# first_bomb_game <keys from the start> <column> <letter on the banner>: the
# options file says LAYOUT, colour, Beginner, sound off and the keys; the game
# is played from the menu at a time of day whose first bomb, on the headless
# machine, falls in the column, and that bomb is waiting to be shot. Games
# started within the same three seconds of the day drop the same bombs; the
# game's clock is moved to that time by its time zone.
first_bomb_game() {
  local keys=$1 column=$2 letter=$3
  printf "\\x$(printf %02x "$LAYOUT")\\x00\\x01\\x00\\x01\\x00\\x00\\x00\\x$(printf %02x "$keys")\\x00" >"$TMP/FF-C.TYP"
  local play_at=$(($(date +%s) + 12))  # when PLAY is to be chosen (UTC seconds)
  local now_of_day=$((play_at % 86400)) k day='' col
  for ((k = now_of_day / 3 + 1; k < now_of_day / 3 + 400; k++)); do
    rm -rf "$TMP/headless" && mkdir "$TMP/headless" && cp "$TMP/FF-C.TYP" "$TMP/FF-P$LAYOUT.TYP" "$TMP/headless/"
    if [[ $("$CHECK" first-bomb "$TMP/headless" $((3 * k % 86400))) == "$column" ]]; then
      day=$((3 * k % 86400))
      break
    fi
  done
  [[ -n $day ]] || fail "no time of day drops the first bomb in column $column on the headless machine"
  local ahead=$(((day - now_of_day + 86400) % 86400))
  local zone
  zone=$(printf 'FFT-%02d:%02d:%02d' $((ahead / 3600)) $((ahead / 60 % 60)) $((ahead % 60)))
  start_session 80 25 "$(game_command . env TZ="$zone")"
  skip_title_to_menu "layout $LAYOUT with $keys keys"
  (($(date +%s) < play_at)) || fail "the menu came after the planned start"
  while (($(date +%s) < play_at)); do sleep 0.02; done
  tm send-keys -t ff Down Enter
  banner() { row_text 12 | grep -q "Level .*New keys:.*$letter"; }
  wait_until 10 banner || fail "the first level's banner does not show $letter: $(text_at 12 25 30)"
  bomb_falls() { [[ -n $(falling_bomb) ]]; }
  wait_until 15 bomb_falls || fail "no bomb fell"
  read -r _ col <<<"$(falling_bomb)"
  [[ $col == "$column" ]] || fail "the first bomb fell in column $col, not in $column as on the headless machine"
}

# shoot <letter> <points>: types the letter as UTF-8 at the waiting bomb;
# the score must become the points.
shoot() {
  type_utf8 "$1"
  wait_until 5 text_is 1 69 " $2 " || fail "$1 typed as UTF-8 did not shoot its bomb (score $(text_at 1 69 10), expected $2)"
}

# lose_to_name_entry [key]: a key on no bomb's key (q, or the key given
# where q is one of the levels played) costs shields until the game is
# over; then the chart and the name entry.
lose_to_name_entry() {
  local miss=${1:-q}
  letters_fly() { row_text 12 | grep -q '[A-Z]'; }
  local i
  for ((i = 0; i < 300; i++)); do
    letters_fly && break
    tm send-keys -t ff "$miss"
    sleep 0.2
  done
  chart_up() { text_is 18 21 "Your average response time for each key."; }
  wait_until 30 chart_up || fail "the response chart did not appear"
  tm send-keys -t ff Space
  wait_until 10 screen_has "You made it into the hall of fame." || fail "the name entry did not open"
}

# name_saved_as <name> <hex>: the name typed as UTF-8 shows in the hall of
# fame, and after EXIT the layout's own hall of fame holds it as the bytes of
# its code page (16 of them, blanks after the name).
name_saved_as() {
  local name=$1 want=$2
  type_utf8 "$name"
  tm send-keys -t ff Enter
  wait_until 10 screen_has "$name" || fail "the hall of fame does not show the name typed ($name)"
  tm send-keys -t ff PgDn Enter
  wait_until 20 file_present "$TMP/status" || fail "EXIT did not end the program"
  [[ $(cat "$TMP/status") == 0 ]] || fail "EXIT: status $(cat "$TMP/status"): $(cat "$TMP/stderr.txt")"
  expect_terminal_restored "EXIT"
  [[ $(file_size "$TMP/FF-H$LAYOUT.TYP") == 432 ]] || fail "FF-H$LAYOUT.TYP is $(file_size "$TMP/FF-H$LAYOUT.TYP") bytes"
  [[ ! -e $TMP/FF-H0.TYP ]] || fail "the run wrote the U.S. hall of fame"
  local saved
  saved=$(head -c 16 "$TMP/FF-H$LAYOUT.TYP" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  [[ $saved == "$want" ]] || fail "the name $name is saved as $saved, not as code page $PAGE's $want"
}
