#include "panel/waits.h"

#include <cmath>
#include <string>

#include "console/console.h"
#include "console/music.h"
#include "panel/skill_sound.h"
#include "state/colors.h"
#include "state/globals.h"
#include "panel/panel.h"

namespace ff::panel {

using namespace console;

float SecondsNow() {
  const std::string t = TimeOfDay();
  const int h = std::stoi(t.substr(0, 2)), m = std::stoi(t.substr(3, 2)), s = std::stoi(t.substr(6, 2));
  return static_cast<float>(h * 3600 + m * 60 + s);
}

void DiscardKeys() {
  while (!ReadKey().empty()) {
  }
}

void WaitSeconds(int n) {
  DiscardKeys();
  const float start = SecondsNow();
  for (;;) {
    const float now = SecondsNow();
    G.KeyIn = ReadKey();
    float elapsed = now - start;
    if (elapsed < 0) elapsed += 86400;  // the clock passed midnight
    if (elapsed >= static_cast<float>(n) || !G.KeyIn.empty()) break;
    IdleUntilKeyOrClock();
  }
  CheckPauseKeys();
}

void WaitFrame() { WaitFrames(1); }

void WaitFrames(int n) {
  WritePort(Scheme.ModePort, Scheme.ModeValue);
  HideCursor();
  if (Scheme.DisplayKind != 0) {
    // The next start of the colour adapter's vertical retrace is the next
    // boundary of the 60 Hz frame clock that port 0x3DA follows.
    const Micros now = Now();
    SleepUntil((now / kFrameMicros + n) * kFrameMicros);
  } else {
    // The monochrome adapter has no retrace bit: the busy wait of 550 delay
    // units, a timed wait that no calibration scales; n of them end where n
    // waits one after the other would, to the microsecond.
    const Micros one = std::llround(kMonochromeFrameUnits * kMicrosPerDelayUnit);
    SleepUntil(Now() + n * one);
  }
}

void HoldFrame() {
  WritePort(Scheme.ModePort, Scheme.ModeValue);
  HideCursor();
  Present();  // the period counts from here, not from the last frame boundary
  if (Scheme.DisplayKind != 0)
    SleepUntil(Now() + kFrameMicros);
  else
    DelayUnits(kMonochromeFrameUnits);
}

void CheckPauseKeys() {
  if (G.KeyIn == Chr(27) && G.PauseAllowed != FALSE) {
    PauseGame();
    G.KeyIn = "";
  }
  if (G.KeyIn == Chr(19) || G.KeyIn == std::string("\0\x1f", 2)) {
    panel::ToggleSound();
    G.KeyIn = "";
  }
}

void PauseGame() {
  // The game's own time (the history's minutes, a key's response) goes
  // on without the pause.
  const Micros pausedAt = Now();
  SetColors(Scheme.Green, Scheme.Background);
  MoveCursor(6, 15);
  WriteLine("The game has been halted.  To resume, press a key.");
  // The two dashes sweep until a key is pressed; each sweep polls once a frame.
  auto sweep = [](int from, int to, int step, std::string_view seven, std::string_view five) {
    for (int i = from; step > 0 ? i <= to : i >= to; i += step) {
      WaitFrame();
      MoveCursor(7, i);
      WriteText(seven);
      MoveCursor(5, 78 - i);
      WriteText(five);
      if (!ReadKey().empty()) return true;
    }
    return false;
  };
  for (;;) {
    panel::UpdateClock();
    SetColors(Scheme.LightGreen, Scheme.Background);
    if (G.SoundOn != FALSE) PlayMusic("T255L64O5C");
    if (sweep(14, 63, 1, " ─"_cp, "─ "_cp)) break;
    panel::UpdateClock();
    if (G.SoundOn != FALSE) {
      PlayMusic("T255 L64 O5C");
      SetColors(10, Scheme.Background);
    }
    if (sweep(64, 15, -1, "─ "_cp, " ─"_cp)) break;
  }
  for (int row : {5, 6, 7}) {
    MoveCursor(row, 1);
    WriteText(std::string(79, ' '));
  }
  G.PausedMicros += Now() - pausedAt;
}

bool RevealMessage(std::string_view text, int row, int centreColumn, const std::function<bool()>& stop) {
  const int len = static_cast<int>(text.size());
  const int half = static_cast<int>(std::floor(len * 0.5 + 0.5));
  for (int i = 0; i < half; ++i) {
    WaitFrame();
    if (stop && stop()) return false;
    MoveCursor(row, centreColumn - i);
    WriteText(text.substr(static_cast<size_t>(half - i - 1), 1));
    if (half + i + 1 <= len) {
      MoveCursor(row, centreColumn + i + 1);
      WriteText(text.substr(static_cast<size_t>(half + i), 1));
    }
  }
  return true;
}

void ReadTypedKey() {
  G.KeyIn = ReadKey();
  CheckPauseKeys();
}

}  // namespace ff::panel
