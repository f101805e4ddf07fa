# The game is over from the moment its last shield goes, while the bomb that
# took it still lands: a Ctrl-C (SIGINT) there keeps the score, as it does
# from the game-over sequence on. The program is stopped (SIGSTOP) as soon
# as the empty gauge shows, the signal sent and the program continued, so
# that the signal lands in those few frames.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
e2e_init "$@"
put_paragraphs

start_shell

score_is() { text_is 1 69 "$1"; }
# Column 4 of rows 20-25 is the shields gauge; the key the last bomb landed
# on climbs back from row 25 to its own (row 23 for F and J) as the game is
# already over.
gauge_empty() { screen_text | perl -CS -ne '$n++ if $. >= 20 && $. <= 25 && substr($_ . " " x 80, 3, 1) eq " "; END { exit($n == 6 ? 0 : 1) }'; }
key_climbing() { screen_text | sed -n '24,25p' | grep -q '[FJ]'; }

# One game: a hit for 20 points, then every bomb lands. Returns 0 once a
# signal was sent in the landing that took the last shield, 1 when the stop
# came too late (the program then ends and a new game is tried).
play_and_signal_at_the_last_shield() {
  reset_run_files
  rm -f "$TMP/FF-C.TYP" "$TMP/FF-H0.TYP"
  launch_program
  skip_title_to_menu "start"
  local pid try
  pid=$(cat "$TMP/pid")
  tm send-keys -t ff Down Enter
  # One hit: at a falling bomb (F or J) type both; the other key costs half
  # a block, which leaves an odd number for the landings to take.
  for ((try = 0; try < 10; try++)); do
    wait_until 10 bomb_falls || fail "no bomb fell"
    tm send-keys -t ff f j
    wait_until 3 score_is " 20 " && break
  done
  score_is " 20 " || fail "hitting the bomb did not score 20: $(text_at 1 69 10)"
  local deadline=$((SECONDS + 60))
  until gauge_empty; do
    ((SECONDS < deadline)) || fail "the shields never ran out"
  done
  kill -STOP "$pid"
  local caught=1
  if key_climbing; then
    caught=0
    kill -INT "$pid"
  fi
  kill -CONT "$pid"
  ((caught == 0)) && return 0
  kill -INT "$pid"
  wait_until 20 file_present "$TMP/status" || fail "the program did not end on SIGINT"
  return 1
}

hit=0
for ((attempt = 1; attempt <= 5; attempt++)); do
  if play_and_signal_at_the_last_shield; then
    hit=1
    break
  fi
done
((hit == 1)) || fail "in five games the program was never stopped in the landing after the last shield"

wait_until 20 file_present "$TMP/status" || fail "the program did not end on SIGINT"
[[ $(cat "$TMP/status") == 130 ]] || fail "status $(cat "$TMP/status") after SIGINT, expected 130"
expect_terminal_restored "SIGINT after the last shield"
[[ ! -s $TMP/stderr.txt ]] || fail "the program printed: $(cat "$TMP/stderr.txt")"
# The first score record: a blank name, 20 as an MBF single, the skill B.
[[ $(file_size "$TMP/FF-H0.TYP") == 432 ]] || fail "FF-H0.TYP is $(file_size "$TMP/FF-H0.TYP") bytes"
[[ $(head -c 27 "$TMP/FF-H0.TYP" | hex_of /dev/stdin) == "$(printf '                \x00\x00\x20\x85      B' | hex_of /dev/stdin)" ]] ||
  fail "the score was not kept: the first record is $(head -c 27 "$TMP/FF-H0.TYP" | hex_of /dev/stdin)"
echo "PASS: a Ctrl-C in the landing after the last shield keeps the score (attempt $attempt)"
