// The options file (FF-C.TYP) comes from the disk: short, long, garbled or
// written by another program. Whatever it holds, the values that reach the
// game must be ones it can run with, and the panel fields drawn from them
// must stay inside the key table and the screen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "keyboard/key_table.h"
#include "panel/skill_sound.h"
#include "records/data_files.h"
#include "records/mbf.h"
#include "state/globals.h"
#include "panel/panel.h"

using ff::FALSE;
using ff::G;
using ff::TRUE;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshMachine machine;
  ff::G.DataFileExt = ".TYP";
  ff::G.SpeedFactor = 1.0f;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  ff::records::DecodeOptions(bytes);
  FF_CHECK(ff::keyboard::LayoutExists(ff::Rec.LayoutNumber));
  FF_CHECK(ff::Rec.LayoutDigit == std::to_string(ff::Rec.LayoutNumber));
  FF_CHECK(G.SoundOn == TRUE || G.SoundOn == FALSE);
  FF_CHECK(G.SkillLevel != 0);

  // What was read is written back as it was read (after the repairs), and
  // reading that again changes nothing.
  const std::string saved = ff::records::EncodeOptions();
  FF_CHECK(saved.size() == ff::records::kOptionsFileSize);
  ff::records::DecodeOptions(saved);
  FF_CHECK(ff::records::EncodeOptions() == saved);
  // Record 5 keeps the starting level's integer exactly.
  if (size >= 10) FF_CHECK(saved.substr(8, 2) == bytes.substr(8, 2));

  // Start-up draws the panel from the values as read, before it repairs the
  // starting level: the skill and the starting-level fields must cope with
  // any stored number.
  ff::keyboard::BuildKeyTable(ff::Rec.LayoutNumber);
  ff::panel::ApplySkill();
  FF_CHECK(G.RoundLength == 200 || G.RoundLength == 120 || G.RoundLength == 90);
  FF_CHECK(G.SkillDelay > 0);
  FF_CHECK(G.MaxStartKeys == ff::keyboard::MaxStartKeyCount() && G.MaxStartKeys >= 60 && G.MaxStartKeys % 2 == 0);
  ff::panel::ShowStartingLevel();
  ff::console::Present();
  return 0;
}
