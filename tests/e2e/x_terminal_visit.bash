# shellcheck shell=bash
# A whole visit in one real X terminal, keys as X key events: the title, the
# menu's keys, Ctrl-S and Alt-S, the introduction's F1-F3 and Esc, the
# window shrunk below 80x25 and back, a game with a few bombs shot, a pause,
# the name entry's Backspace and Left/Right, EXIT with the bytes of both
# files, and the terminal's modes after it. Sourced by terminal_*.sh, which
# name the terminal; tmux_helpers.bash, robust_helpers.bash and
# x_terminal_helpers.bash are sourced first.

x_terminal_visit() {
  put_paragraphs
  start_terminal
  run_game

  # ---- The title, then the menu ----
  title_to_menu
  bar_on() { colors_are $((19 + $1)) 35 "34 106"; }
  wait_until 5 bar_on 1 || fail "the bar is not on INTRODUCTION: $(cell_colors 20 35)"
  expect_menu_keys

  # ---- Ctrl-S and Alt-S: the sound indicator ----
  text_is 1 58 " " || fail "a first run has the sound on"
  keys ctrl+s
  wait_until 5 text_is 1 58 "♫" || fail "Ctrl-S did not switch the sound on"
  keys alt+s
  wait_until 5 text_is 1 58 " " || fail "Alt-S did not switch the sound off (the terminal sent $(hex_of "$TMP/keys.in" | tail -c 24))"
  bar_on 1 || fail "Ctrl-S or Alt-S moved the bar"

  # ---- The introduction's function keys ----
  keys Return
  wait_until 10 screen_has "Section One of this introduction" || fail "the introduction did not open"
  local key title
  for key in F3:OPTIONS F2:"STRATEGY OF THE GAME" F1:TOUCH-TYPING; do
    title=${key#*:}
    keys "${key%%:*}"
    wait_until 10 screen_has "$title" || fail "${key%%:*} did not show $title"
  done
  keys Escape
  wait_until 10 screen_has EXIT || fail "Esc did not leave the introduction"
  wait_until 5 bar_on 1 || fail "the bar is not on INTRODUCTION after it"

  # ---- Smaller than 80x25 and back: the notice, then the whole picture ----
  local picture
  picture=$(screen_grid_without)
  resize_cells 70 20
  wait_until 10 screen_has "Please enlarge the terminal to 80x25" || fail "no notice at 70x20"
  screen_has "(it is 70x20 now)" || fail "the notice does not give the size"
  resize_cells 80 25
  redrawn() { [[ $(screen_grid_without) == "$picture" ]]; }
  wait_until 10 redrawn || fail "the menu was not redrawn whole at 80x25"

  # ---- A game: three bombs shot, a pause, then lost on purpose ----
  keys Down Return
  wait_until 10 text_is 12 25 "Level 1.  New keys:  F J" || fail "the first level's banner did not appear"
  shoot_bombs 3
  keys Escape
  wait_until 5 screen_has "The game has been halted.  To resume, press a key." || fail "Esc did not pause the game"
  keys space
  wait_until 5 eval '! screen_has "The game has been halted"' || fail "a key did not resume the game"
  lose_game

  # ---- The name entry: Backspace and Left/Right ----
  keys space
  wait_until 10 text_is 22 15 "Great score!!!  You made it into the hall of fame." || fail "the name entry did not open"
  # ABX, back onto X for C, two left onto B for Z, right past C for D.
  keys shift+a shift+b shift+x BackSpace shift+c Left Left shift+z Right shift+d Return
  wait_until 10 bar_on 2 || fail "the menu did not come back after the name entry"
  text_is 10 10 "AZCD" || fail "the hall of fame shows '$(text_at 10 10 6)', expected AZCD"

  # ---- EXIT: both files' bytes, the modes given back ----
  keys Next Return
  wait_until 20 file_present "$TMP/status" || fail "EXIT did not end the program"
  [[ $(cat "$TMP/status") == 0 ]] || fail "EXIT: status $(cat "$TMP/status"): $(cat "$TMP/stderr.txt")"
  [[ ! -s $TMP/stderr.txt ]] || fail "EXIT printed: $(cat "$TMP/stderr.txt")"
  expect_modes_back "EXIT"
  # Layout 0, colour display, skill 1, sound off, starting keys 2.
  printf '\x00\x00\x01\x00\x01\x00\x00\x00\x02\x00' >"$TMP/want.options"
  # AZCD with 60 points (MBF single 00 00 70 86), as full_game.sh spells
  # out the rest.
  {
    printf 'AZCD            \x00\x00\x70\x86      B'
    for ((r = 2; r <= 8; r++)); do printf '\x00%.0s' {1..20}; printf '      \x00'; done
    for ((r = 9; r <= 16; r++)); do printf '\x00%.0s' {1..18}; printf '        \x00'; done
  } >"$TMP/want.hall"
  cmp -s "$TMP/FF-C.TYP" "$TMP/want.options" || fail "FF-C.TYP holds $(hex_of "$TMP/FF-C.TYP")"
  cmp -s "$TMP/FF-H0.TYP" "$TMP/want.hall" || fail "FF-H0.TYP differs: $(cmp "$TMP/FF-H0.TYP" "$TMP/want.hall")"
}

# Any key ends the title once it is whole (keys before that are thrown
# away: the credit line grows from the middle), and the menu comes.
title_to_menu() {
  credit_whole() { [[ $(text_at 25 15 1) != " " && $(text_at 25 65 1) != " " ]]; }
  title_whole() { screen_has "Version 1.2" && credit_whole; }
  wait_until 20 title_whole || fail "the title screen did not appear whole"
  keys space
  wait_until 10 screen_has EXIT || fail "the menu did not appear after the title"
}

# Up, Down, PgUp, PgDn move the bar; Enter and Space choose (CHANGE SKILL
# LEVEL steps through the skills and back to Beginner).
expect_menu_keys() {
  local step key item
  for step in Down:2 Next:6 Prior:1 Up:1 Down:2 Down:3 Down:4; do
    key=${step%%:*} item=${step#*:}
    keys "$key"
    wait_until 5 bar_on "$item" || fail "after $key the bar is not on item $item"
  done
  for step in Return:Intermediate space:Advanced Return:Beginner; do
    key=${step%%:*}
    keys "$key"
    wait_until 5 text_is 1 42 "${step#*:}" || fail "$key on CHANGE SKILL LEVEL did not show ${step#*:}: $(text_at 1 42 12)"
  done
  keys Prior
  wait_until 5 bar_on 1 || fail "PgUp did not go back to INTRODUCTION"
}

# The key under the falling bomb: the letter in the bomb's column on the
# keyboard below (rows 20-25), in lower case; nothing while no bomb falls.
bomb_key() {
  screen_text | perl -CS -ne '
    if ($. >= 4 && $. <= 19 && !defined $col) { my $i = index($_, "\x{25a0}"); $col = $i if $i >= 0 }
    if ($. >= 20 && defined $col && substr($_ . " " x 80, $col, 1) =~ /([A-Z])/) { print lc $1; exit }'
}

# shoot_bombs N: N bombs shot, each with the key it falls on.
shoot_bombs() {
  local want=$1 hits=0 key
  score_is() { text_is 1 69 "$1"; }
  bomb_seen() { key=$(bomb_key) && [[ -n $key ]]; }
  while ((hits < want)); do
    wait_until 20 bomb_seen || fail "no bomb fell"
    keys "$key"
    hits=$((hits + 1))
    wait_until 5 score_is "$(printf ' %d ' $((20 * hits)))" || fail "shooting bomb $hits ($key) did not score $((20 * hits)): $(text_at 1 69 10)"
  done
}

# Keys in no play cost half a shield each until GAME OVER flies in; then
# the response chart.
lose_game() {
  letters_fly() { row_text 12 | grep -q '[A-Z]'; }
  local i
  for ((i = 0; i < 300; i++)); do
    letters_fly && break
    keys q
    sleep 0.1
  done
  wait_until 20 text_is 12 38 "E  O" || fail "the game did not end with GAME OVER flying in"
  wait_until 20 text_is 18 21 "Your average response time for each key." || fail "the response chart did not appear"
}
