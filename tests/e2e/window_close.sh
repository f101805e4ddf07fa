#!/usr/bin/env bash
# The installed game started from the desktop (no terminal, a display): its
# files go to ~/.local/share/fingerfall, created when missing, and the
# paragraph file is read from the installation. Minimised, the game's clock
# stands still; the window's close button, in a game,
# saves both files as EXIT does and ends with status 0; a kill ends as in
# the terminal.
set -u
source "$(dirname "$0")/window_helpers.bash"
# A screen with room for the picture at one step: 720x540, quick to shoot.
SCREEN=1280x1024 window_init "$@"

mkdir -p "$TMP/expect"
"$CHECK" expect "$TMP/expect" "$SRC/data/FF-P0.TYP" space ctrl+s || fail "the headless run failed"
E=$TMP/expect

PREFIX=$TMP/prefix
cmake --install "$BUILD" --prefix "$PREFIX" >"$TMP/install.log" 2>&1 || fail "cmake --install failed: $(tail -3 "$TMP/install.log")"
unset XDG_DATA_HOME
export HOME=$TMP/home
DATA=$HOME/.local/share/fingerfall
mkdir -p "$HOME" "$TMP/cwd"
start_game "$TMP/cwd" "$PREFIX/games/fingerfall"

wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear"
[[ -d $DATA ]] || fail "$DATA was not created"
[[ $(stat -c %a "$DATA") == 700 ]] || fail "$DATA is not private: $(stat -c %a "$DATA")"

# Minimised on the title screen: nothing on it changes while the window is
# hidden, and the title is still there when it comes back. (Its 8 s are
# counted on the time of day, the PC's clock, which runs on while the window
# is hidden as the panel's clock does; so it may end as soon as the window is
# back.) Minimised as the window manager does it (evilwm has no minimise of its own to ask for): the window unmapped,
# which SDL reports as hidden.
xdotool windowunmap "$WID"
hidden() { [[ -z $(xdotool search --onlyvisible --name "Fingerfall Touch-Typing" 2>/dev/null) ]]; }
wait_until 5 hidden || fail "the window did not minimise"
sleep 9
xdotool windowmap "$WID"
shown() { window_text >"$TMP/shown.txt" && grep -qE "Version 1.2|EXIT" "$TMP/shown.txt"; }
wait_until 10 shown || fail "the window did not come back"
grep -qF "Version 1.2" "$TMP/shown.txt" || fail "the title screen ended while the window was minimised"
wait_until 15 window_has "EXIT" || fail "the title screen did not end after the window came back"
expect_screen "$E/1.cells" "the menu" "$CLOCK"
keys ctrl+s
expect_screen "$E/2.cells" "the menu after Ctrl-S" "$CLOCK"

# In a game, the close button: both files saved, status 0.
keys Down Return
wait_until 15 window_has "Shields" || fail "the game did not start"
"$CHECK" close "$WID" || fail "cannot ask the window to close"
wait_game 20
[[ $STATUS == 0 ]] || fail "closing the window: status $STATUS, expected 0"
[[ -z $(ls -A "$TMP/cwd") ]] || fail "files were left in the starting directory: $(ls -A "$TMP/cwd")"
[[ $(ls -A "$DATA" | tr '\n' ' ') == "FF-C.TYP FF-H0.TYP " ]] || fail "the data folder holds: $(ls -A "$DATA")"
for f in FF-C.TYP FF-H0.TYP; do
  cmp -s "$DATA/$f" "$E/$f" || fail "$f: $(od -An -tx1 "$DATA/$f" | head -2) differs from the headless $(od -An -tx1 "$E/$f" | head -2)"
done

# A kill from outside: saved as well, ended as the signal says.
rm -f "$DATA/FF-H0.TYP"
start_game "$TMP/cwd" "$PREFIX/games/fingerfall"
wait_until 40 window_has "Version 1.2" || fail "the title screen did not appear again"
keys space
wait_until 15 window_has "EXIT" || fail "the menu did not appear again"
kill -TERM "$GAME_PID"
wait_game 20
[[ $STATUS == 143 ]] || fail "SIGTERM: status $STATUS, expected 143"
[[ $(file_size "$DATA/FF-H0.TYP") == 432 ]] || fail "SIGTERM: FF-H0.TYP was not saved"

# No display to open a window on: one line, status 1, nothing written.
(cd "$TMP/cwd" && DISPLAY=:none timeout 20 "$PREFIX/games/fingerfall" --window </dev/null >"$TMP/nodisplay.out" 2>"$TMP/nodisplay.err")
status=$?
[[ $status == 1 ]] || fail "without a display: status $status, expected 1"
[[ $(wc -l <"$TMP/nodisplay.err") == 1 ]] && grep -q "no window can be opened" "$TMP/nodisplay.err" ||
  fail "without a display: stderr says $(cat "$TMP/nodisplay.err")"
echo "PASS: the window from the desktop: data folder, minimised, close button, kill"
