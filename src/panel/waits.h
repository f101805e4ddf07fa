// The small routines every screen waits and paces itself on: the clock in
// seconds, waits that a key cuts short, the frame wait, the pause and sound
// keys, the pause screen, messages that grow from their centre, and the key
// read used while the player types.
#pragma once

#include <functional>
#include <string_view>

namespace ff::panel {

// Seconds since midnight, from the rounded time of day (0 to 86400).
float SecondsNow();
// Discards typed keys, then waits n seconds or until a key (left in KeyIn).
void WaitSeconds(int n);
// The monochrome frame wait, in delay units (about 12 ms).
inline constexpr long kMonochromeFrameUnits = 550;

// Waits for the next display frame (60 Hz), showing the screen first.
void WaitFrame();
// n frame waits in a row with nothing drawn between them, as one sleep: the
// picture is the same at the frames between, so waking for them would only
// cost the machine a wake-up. Ends where the last of the n waits would.
void WaitFrames(int n);
// Shows the screen and keeps it one whole frame period from that moment:
// 1/60 s on the colour scheme, the monochrome frame wait on that scheme. For
// what is drawn and at once erased (the lasers), which a wait for the next
// frame boundary could show for a moment only.
void HoldFrame();
// Esc pauses during a game; Ctrl-S and Alt-S switch the sound.
void CheckPauseKeys();
void PauseGame();
// Writes text centred on centreColumn, growing outward one character a frame.
// `stop`, when given, is asked after each frame: true cuts the reveal short,
// and RevealMessage then returns false.
bool RevealMessage(std::string_view text, int row, int centreColumn, const std::function<bool()>& stop = {});
// Reads one key without waiting into KeyIn and passes it through CheckPauseKeys.
void ReadTypedKey();
// Reads and throws away every waiting key.
void DiscardKeys();

}  // namespace ff::panel
