#!/usr/bin/env bash
# The sound device as the process shows it: with the sound off the game maps
# no audio library and runs one thread; switching the sound on at the menu
# maps SDL and opens a device for the switch's note; once quiet for 1.5 s the
# device (and its audio thread) is let go while the menu waits.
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
echo "PASS: the sound device opens only for sound and is let go when quiet"
