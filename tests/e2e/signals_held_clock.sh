# The game's clock stands still while the player cannot see the game: through
# Ctrl-Z and fg, and while the terminal is smaller than 80x25. Held in the
# middle of a wait, the game goes on with the rest of that wait once it is
# back: the level's banner stays up for the rest of its second, as if the
# hold never happened, rather than vanishing at once. Held while a bomb
# falls, the bomb is where it was and the shields and score are as they were.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
put_paragraphs

start_shell

alternate_on() { [[ $(pane_format '#{alternate_on}') == 1 ]]; }
banner_up() { text_is 12 25 "Level 1.  New keys:  F J"; }
banner_gone() { ! screen_has "Level 1."; }
# The screen row of the falling bomb, or nothing.
bomb_at() { screen_text | sed -n '4,19p' | grep -nF '■' | head -1 | awk -F: '{ print $1 + 3 }'; }
bomb_high() { local r; r=$(bomb_at); [[ -n $r ]] && ((r >= 5 && r <= 9)); }
gauge() { screen_text | sed -n '20,25p' | cut -c1-4; }

# Starts a run and a game (Beginner, level 1); returns with the level's
# banner up.
start_game() {
  local what=$1
  reset_run_files
  launch_program
  skip_title_to_menu "$what"
  tm send-keys -t ff Down Enter
  wait_until 10 banner_up || fail "$what: the first level's banner did not appear"
}

# The banner's wait is made of waits that each end when the seconds of the
# time of day change (at half past each wall-clock second). Held just after
# such a change, the wait under way has nearly a second left; it must still
# have it once the game is back.
just_after_a_second_change() {
  local ms
  for ((;;)); do
    ms=$(($(date +%s%3N) % 1000))
    ((ms >= 550 && ms < 620)) && return
    sleep 0.005
  done
}

# hold / release: how this run holds the game and gives it back.
held_banner_stays() {
  local what=$1
  just_after_a_second_change
  banner_up || fail "$what: the banner went before the hold (the script was too slow)"
  hold
  sleep 3
  release
  wait_until 10 screen_has "Shields" || fail "$what: the game's picture did not come back"
  sleep 0.3
  banner_up || fail "$what: the banner's wait ran on while the game was held (it went at once when the game came back)"
  wait_until 5 banner_gone || fail "$what: the banner stayed after the rest of its wait"
}

held_bomb_stays() {
  local what=$1 row score shields
  wait_until 20 bomb_high || fail "$what: no bomb fell"
  row=$(bomb_at)
  score=$(text_at 1 69 10)
  shields=$(gauge)
  hold
  sleep 3
  release
  wait_until 10 bomb_high || fail "$what: the bomb at row $row was not where it was when the game came back"
  local now
  now=$(bomb_at)
  ((now >= row && now <= row + 4)) || fail "$what: the bomb held at row $row is at row $now"
  [[ $(text_at 1 69 10) == "$score" ]] || fail "$what: the score changed while the game was held"
  [[ $(gauge) == "$shields" ]] || fail "$what: the shields changed while the game was held"
}

end_run() {
  local what=$1
  kill -TERM "$(cat "$TMP/pid")"
  wait_until 20 file_present "$TMP/status" || fail "$what: SIGTERM did not end the program"
  [[ $(cat "$TMP/status") == 143 ]] || fail "$what: status $(cat "$TMP/status") after SIGTERM, expected 143"
  expect_terminal_restored "$what"
}

# ---- Ctrl-Z for three seconds, then fg ----
hold() {
  tm send-keys -t ff C-z
  wait_until 5 program_stopped || fail "Ctrl-Z did not stop the program"
}
release() {
  tm send-keys -t ff "fg" Enter
  wait_until 10 alternate_on || fail "fg did not bring the game back"
}
start_game "Ctrl-Z"
held_banner_stays "Ctrl-Z during the banner"
held_bomb_stays "Ctrl-Z during a fall"
end_run "Ctrl-Z"

# ---- Three seconds at 70x20, then 80x25 again ----
hold() {
  tm resize-window -t ff -x 70 -y 20
  wait_until 5 screen_has "enlarge" || fail "no notice at 70x20"
}
release() { tm resize-window -t ff -x 80 -y 25; }
start_game "too small"
held_banner_stays "too small during the banner"
held_bomb_stays "too small during a fall"
end_run "too small"
echo "PASS: the game's clock stands still through Ctrl-Z and while the terminal is too small"
