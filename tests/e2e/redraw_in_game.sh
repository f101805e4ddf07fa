# The picture survives what a terminal does to it. In the menu and in the
# middle of a game: Ctrl-Z and fg bring back every cell with its colours; a
# terminal shrunk below 80x25 shows the notice and holds the game, and back at
# 80x25 the screen is redrawn whole, with nothing of the game lost: the same
# bomb goes on falling from where it was, score and shields as they were,
# and nothing typed while it was held acts on it.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
put_paragraphs

start_shell
launch_program
skip_title_to_menu "start"
bar_on_first() { [[ $(cell_colors 20 35) == *" 106" ]]; }
wait_until 5 bar_on_first || fail "the menu's bar was not drawn"

alternate_off() { [[ $(pane_format '#{alternate_on}') == 0 ]]; }

# Suspends with Ctrl-Z, checks the shell has its terminal back, resumes with
# fg, and compares the picture with the one before (rows given are left out).
suspend_and_resume() {
  local what=$1
  shift
  local before after
  before=$(screen_grid_without "$@")
  tm send-keys -t ff C-z
  # The shell's "Stopped" may be written while the game is still leaving its
  # screen and so be lost with the alternate screen; the process state is
  # what counts.
  wait_until 10 program_stopped || fail "$what: Ctrl-Z did not stop the program"
  wait_until 5 alternate_off || fail "$what: the alternate screen was kept while stopped"
  tm send-keys -t ff "fg" Enter
  same() { after=$(screen_grid_without "$@"); [[ $after == "$before" ]]; }
  wait_until 10 same "$@" ||
    fail "$what: the picture after fg differs: $(diff <(echo "$before" | tr '|' '\n') <(echo "$after" | tr '|' '\n') | head -8 | tr '\n' ' ')"
}

# ---- The menu ----
suspend_and_resume "menu"

# ---- A game, paused: only the pause sweep (rows 5-7) moves ----
tm send-keys -t ff Down Enter
# The screen row of the falling bomb, or nothing.
bomb_at() { screen_text | sed -n '4,23p' | grep -nF '■' | head -1 | awk -F: '{ print $1 + 3 }'; }
# Paused while the bomb is clear of the rows the pause screen draws on.
bomb_mid_field() { local r; r=$(bomb_at); [[ -n $r ]] && ((r >= 9 && r <= 14)); }
wait_until 20 bomb_mid_field || fail "no bomb fell"
tm send-keys -t ff Escape
wait_until 5 screen_has "The game has been halted." || fail "Esc did not pause the game"
bomb_row=$(bomb_at)
[[ -n $bomb_row ]] || fail "the bomb vanished under the pause screen"
bomb_line=$(screen_text | sed -n "${bomb_row}p")
score=$(text_at 1 69 10)
gauge=$(screen_text | sed -n '20,25p' | cut -c1-4)

suspend_and_resume "paused game" 5 6 7

before=$(screen_grid_without 5 6 7)
tm resize-window -t ff -x 60 -y 20
wait_until 10 screen_has "enlarge" || fail "no notice at 60x20"
screen_has "Shields" && fail "the game was drawn into a terminal too small for it"
# Keys typed while the game cannot be seen are dropped: none of them may end
# the pause once the terminal grows again.
tm send-keys -t ff f j f j
sleep 0.5
tm resize-window -t ff -x 80 -y 25
redrawn() { after=$(screen_grid_without 5 6 7); [[ $after == "$before" ]]; }
wait_until 10 redrawn ||
  fail "back at 80x25 the picture differs: $(diff <(echo "$before" | tr '|' '\n') <(echo "$after" | tr '|' '\n') | head -8 | tr '\n' ' ')"
screen_has "enlarge" && fail "the notice stayed at 80x25"
[[ $(text_at 1 69 10) == "$score" ]] || fail "the score changed while the game was held"
[[ $(screen_text | sed -n '20,25p' | cut -c1-4) == "$gauge" ]] || fail "the shields changed while the game was held"
sleep 0.5
screen_has "The game has been halted." || fail "a key typed while the game was held ended the pause afterwards"

# Resumed, the same bomb falls on in its column: the game went on where it
# stood.
column_of() { awk -v s="$1" 'BEGIN { print index(s, "■") }'; }
bomb_col=$(column_of "$bomb_line")
tm send-keys -t ff x
wait_until 5 eval '! screen_has "The game has been halted."' || fail "a key did not end the pause"
moved_on() {
  local r
  r=$(bomb_at)
  [[ -n $r ]] && ((r > bomb_row)) && [[ $(column_of "$(screen_text | sed -n "${r}p")") == "$bomb_col" ]]
}
wait_until 10 moved_on || fail "the bomb at row $bomb_row did not fall on after the pause"

pid=$(cat "$TMP/pid")
kill -TERM "$pid"
wait_until 20 file_present "$TMP/status" || fail "SIGTERM did not end the program"
[[ $(cat "$TMP/status") == 143 ]] || fail "status $(cat "$TMP/status") after SIGTERM, expected 143"
expect_terminal_restored "after the redraws"
echo "PASS: Ctrl-Z and fg in the menu and in a game, resize in a game"
