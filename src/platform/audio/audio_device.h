// Opens the machine's audio device for the note queue.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio_sink.h"

namespace ff::platform {

// Where sound could go, as the system reports it without anything opened.
struct SoundOutputs {
  bool driver_named = false;  // SDL_AUDIODRIVER is set: the player's choice
  // A sound server the session reaches: PULSE_SERVER or PIPEWIRE_REMOTE
  // named, or the socket of PulseAudio or PipeWire in the runtime folder.
  bool server = false;
  // /proc/asound/cards as the kernel writes it; nothing without ALSA.
  std::optional<std::string> cards;
};
SoundOutputs LookForSoundOutputs();
// Whether a device could play anywhere: a driver named, a sound server, or
// a sound card the kernel lists.
bool AnywhereToPlay(const SoundOutputs& outputs);

// The best sink this machine has: the SDL audio device SDL picks (the
// SDL_AUDIODRIVER and SDL_DISKAUDIOFILE variables are SDL's and honoured);
// where no driver opens, SDL's dummy driver, mute but consuming samples in
// real time. nullptr (the caller plays mute) without SDL, and where the
// machine has nowhere to play (AnywhereToPlay): then SDL is not even
// mapped, and no audio thread wakes for a device that plays nowhere. The
// notes keep their timing either way, on the game's clock. Maps SDL the
// first time. Once a driver has opened, later calls try it first, so that
// reopening a released device does not probe the drivers that failed
// again. Slow (tens of milliseconds, more where a driver must time out):
// call it off the game thread.
std::unique_ptr<AudioSink> OpenAudioDevice();

}  // namespace ff::platform
