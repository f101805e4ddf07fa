#!/usr/bin/env bash
# Latin American Spanish in a real terminal, in code page 850: ñ typed as a
# Latin American keyboard sends it (UTF-8) shoots its bomb in the column of
# its key, right of L, and a name with ñ entered into the hall of fame is
# saved with the page's 0xA4 for it in the layout's own hall of fame.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
source "$(dirname "$0")/national_helpers.bash"
e2e_init "$@"
national_init
national_layout latam "ñ"
[[ $PAGE == 850 ]] || fail "Latin American is in code page $PAGE, not 850"
# The key right of L, the home row's cell 10: column 14 + 4 x 10 + 2.
[[ $COLUMN == 56 ]] || fail "ñ's bombs fall in column $COLUMN, not in that of the key right of L (56)"
# Whole levels of two from the start, ñ's the newest.
keys=$(((KEY + 1) / 2 * 2))
first_bomb_game "$keys" "$COLUMN" "Ñ"
shoot "ñ" $((10 * keys))
lose_to_name_entry
name_saved_as "Muñoz" "4d 75 a4 6f 7a 20 20 20 20 20 20 20 20 20 20 20"
echo "PASS: layout_latam"
