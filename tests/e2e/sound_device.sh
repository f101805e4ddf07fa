#!/usr/bin/env bash
# The sound device as the process shows it: with the sound off the game maps
# no audio library and runs one thread; switching the sound on at the menu
# maps SDL and opens a device for the switch's note; once quiet for 1.5 s the
# device (and its audio thread) is let go while the menu waits. Where the
# machine has nowhere to play (no sound card the kernel lists, no sound
# server, no driver named) no device is opened and SDL is never mapped;
# where it has one (a sound server's socket in the session's runtime
# folder stands in for it), the switch's note opens a device again.
set -u
source "$(dirname "$0")/tmux_helpers.bash"
e2e_init "$@"
put_paragraphs
# Options: layout 0, colour, Beginner, sound off, the first level.
printf '\0\0\1\0\1\0\0\0\2\0' >"$TMP/FF-C.TYP"

start_session 80 25 "SDL_AUDIODRIVER=dummy sh -c 'echo \$\$ >pid; exec \"\$0\"' '$BIN'; echo \$? >status; exec sleep 120"
wait_until 20 screen_has PLAY || fail "the menu (PLAY) did not appear"
PID=$(cat "$TMP/pid")

audio_libraries() { grep -E 'libSDL2|libasound|libpulse|libpipewire' "/proc/$PID/maps" | awk '{ print $6 }' | sort -u; }
audio_threads() { grep -l '^SDLAudio' /proc/"$PID"/task/*/comm 2>/dev/null | wc -l; }
sdl_mapped() { [[ -n $(audio_libraries) ]]; }
device_open() { (($(audio_threads) > 0)); }
device_closed() { (($(audio_threads) == 0)); }

sleep 1
[[ -z $(audio_libraries) ]] || fail "audio libraries mapped with the sound off: $(audio_libraries | tr '\n' ' ')"
threads=$(ls "/proc/$PID/task" | wc -l)
[[ $threads == 1 ]] || fail "$threads threads with the sound off, expected 1"

# Ctrl-S: the sound on, with its note.
tm send-keys -t ff C-s
wait_until 10 sdl_mapped || fail "SDL was not mapped when the sound was switched on"
wait_until 10 device_open || fail "no audio device opened for the switch's note"
wait_until 10 device_closed || fail "the audio device was not released after the note"
sdl_mapped || fail "SDL was unmapped (it must stay, its code may still run)"

tm send-keys -t ff Down Down Down Down Down Enter
wait_until 20 file_present "$TMP/status" || fail "the program did not exit after EXIT"
[[ $(cat "$TMP/status") == 0 ]] || fail "exit status $(cat "$TMP/status"), expected 0"
tm kill-session -t ff

# The same switch with no driver named, in a session whose runtime folder
# is empty: where the kernel lists no sound card either, no device opens.
# SDL stays mapped once mapped, so a look after the menu has answered the
# keys typed after the switch would see it.
# session_without_driver RUNTIME-FOLDER: the game in a session of its own.
session_without_driver() {
  rm -f "$TMP/pid" "$TMP/status"
  printf '\0\0\1\0\1\0\0\0\2\0' >"$TMP/FF-C.TYP"
  start_session 80 25 "env -u SDL_AUDIODRIVER -u PULSE_SERVER -u PIPEWIRE_REMOTE XDG_RUNTIME_DIR='$1' sh -c 'echo \$\$ >pid; exec \"\$0\"' '$BIN'; echo \$? >status; exec sleep 120"
  wait_until 20 screen_has PLAY || fail "the menu (PLAY) did not appear"
  PID=$(cat "$TMP/pid")
}
sound_shown() { screen_text | head -2 | grep -qF '♫'; }
mkdir -p "$TMP/run-empty" "$TMP/run-server/pulse"
if grep -qs '^ *[0-9]' /proc/asound/cards || [[ -S /run/pulse/native ]]; then
  echo "SKIP (this part): the machine has a sound card or a system sound server"
else
  session_without_driver "$TMP/run-empty"
  tm send-keys -t ff C-s
  wait_until 10 sound_shown || fail "the sound did not come on (no card)"
  tm send-keys -t ff Down Up
  wait_until 10 screen_has PLAY || fail "the menu did not answer after the switch (no card)"
  [[ -z $(audio_libraries) ]] || fail "audio libraries mapped with no sound card: $(audio_libraries | tr '\n' ' ')"
  threads=$(ls "/proc/$PID/task" | wc -l)
  [[ $threads == 1 ]] || fail "$threads threads with no sound card, expected 1"
  tm kill-session -t ff
fi

# A sound server's socket (one that answers nothing: SDL's drivers give up
# at once, and it falls back to its dummy driver as before).
python3 -c 'import socket, sys; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.close()' \
  "$TMP/run-server/pulse/native" || fail "cannot make a socket"
session_without_driver "$TMP/run-server"
tm send-keys -t ff C-s
wait_until 10 sdl_mapped || fail "SDL was not mapped for the note with a sound server there"
wait_until 10 device_open || fail "no audio device opened with a sound server there"
wait_until 10 device_closed || fail "the audio device was not released after the note (sound server)"

echo "PASS: the sound device opens only for sound, only where it can play, and is let go when quiet"
