#!/usr/bin/env bash
# Danish in a real terminal, in code page 865: ø typed as a Danish keyboard
# sends it (UTF-8) shoots its bomb, and a name with ø entered into the hall
# of fame is saved with the page's 0x9B for it in Danish's own hall of fame.
# Skipped until Danish is one of the game's layouts.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
source "$(dirname "$0")/robust_helpers.bash"
source "$(dirname "$0")/national_helpers.bash"
e2e_init "$@"
national_init
national_layout dk "ø"
[[ $PAGE == 865 ]] || fail "Danish is in code page $PAGE, not 865"
# Whole levels of two from the start, ø's the newest.
keys=$(((KEY + 1) / 2 * 2))
first_bomb_game "$keys" "$COLUMN" "Ø"
shoot "ø" $((10 * keys))
lose_to_name_entry
name_saved_as "Søren" "53 9b 72 65 6e 20 20 20 20 20 20 20 20 20 20 20"
echo "PASS: layout_danish"
