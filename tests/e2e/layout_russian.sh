#!/usr/bin/env bash
# Russian in a real terminal, in code page 866: Cyrillic typed as a Russian
# keyboard sends it (UTF-8) shoots the bombs of its keys, and the name
# "Иван" entered into the hall of fame is saved as the page's bytes
# 88 A2 A0 AD in Russian's own hall of fame. Skipped until Russian is one of
# the game's layouts.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
source "$(dirname "$0")/national_helpers.bash"
e2e_init "$@"
national_init
# The first level's two keys: the home row's index fingers.
national_layout ru "а"
first=$KEY first_column=$COLUMN
national_layout ru "о"
((first == 1 && KEY == 2)) || fail "а and о are keys $first and $KEY, not Russian's first two"
columns=([first_column]="а" [COLUMN]="о")
[[ $PAGE == 866 ]] || fail "Russian is in code page $PAGE, not 866"

first_bomb_game 2 "$first_column" "А"
shoot "а" 20
# Two more bombs, each shot with the letter of the column it falls in.
for points in 40 60; do
  bomb_falls() { [[ -n $(falling_bomb) ]]; }
  wait_until 15 bomb_falls || fail "no bomb fell after $((points - 20)) points"
  read -r _ col <<<"$(falling_bomb)"
  [[ -n ${columns[col]:-} ]] || fail "a bomb in column $col, on neither а nor о"
  shoot "${columns[col]}" "$points"
done
lose_to_name_entry
name_saved_as "Иван" "88 a2 a0 ad 20 20 20 20 20 20 20 20 20 20 20 20"
echo "PASS: layout_russian"
