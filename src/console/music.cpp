#include "console/music.h"

namespace ff::console {

// The player is filled in with the note queue; until then it queues nothing.
void PlayMusic(std::string_view) {}
void PlayTone(float, float) {}

}  // namespace ff::console
