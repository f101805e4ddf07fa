#!/usr/bin/env bash
# Belgian in a real terminal, in code page 850: ù typed as a Belgian keyboard
# sends it (UTF-8) shoots the bomb of its key, which the banner and the key
# the bomb falls onto name as the key table does (Ù, the page's capital of
# the ù/% key), and a name with é and è entered into the hall of fame is
# saved with the page's 0x82 and 0x8A in Belgian's own hall of fame.
# Skipped until Belgian is one of the game's layouts.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
source "$(dirname "$0")/national_helpers.bash"
e2e_init "$@"
national_init
national_layout be "ù"
[[ $PAGE == 850 ]] || fail "Belgian is in code page $PAGE, not 850"
# Whole levels of two from the start, ù's the newest.
keys=$(((KEY + 1) / 2 * 2))
first_bomb_game "$keys" "$COLUMN" "Ù"
# The bomb falls onto the home row's key right of M, labelled as the banner
# names it.
[[ $(text_at 23 "$COLUMN" 1) == "Ù" ]] ||
  fail "the bomb falls onto the key '$(text_at 23 "$((COLUMN - 1))" 3)', not Ù: $(row_text 23)"
shoot "ù" $((10 * keys))
# Q is one of Belgian's first keys: a digit is none of them.
lose_to_name_entry 7
name_saved_as "Hélène" "48 82 6c 8a 6e 65 20 20 20 20 20 20 20 20 20 20"
echo "PASS: layout_belgian"
