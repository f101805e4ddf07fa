#include "console/music.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "harness.h"
#include "panel/skill_sound.h"
#include "player_fixture.h"

using namespace ff::console;
using ffsound::Micros;
using ffsound::PlayerTest;
using ffsound::SoundEntry;

namespace {

// ---- Reading strings ----

TEST_F(PlayerTest, StaccatoSixtyFourthQueuesToneAndSilenceWithoutWaiting) {
  PlayMusic("MBMS");
  EXPECT_TRUE(h.sounds.empty());
  PlayMusic("T255L64O5C");
  EXPECT_EQ(Entries(), (std::vector<SoundEntry>{{2093, 6}, {0, 2}}));
  EXPECT_EQ(h.Now(), 0);
  EXPECT_EQ(h.waits, 0);
  EXPECT_EQ(h.sounds[0].start, 0);
  EXPECT_EQ(h.sounds[1].start, UnitsToMicros(6));
}

TEST_F(PlayerTest, FinalQuarterNoteOfTheBonusTune) {
  PlayMusic("MBMS");
  PlayMusic("T255L8O3GGGGFFFFECDO2BO3C4");
  ASSERT_EQ(h.sounds.size(), 26u);  // 13 staccato notes, tone and silence each
  EXPECT_EQ(NoteUnits(255, 4, 0), 137);
  EXPECT_EQ(h.sounds[24].entry, (SoundEntry{523, 102}));
  EXPECT_EQ(h.sounds[25].entry, (SoundEntry{0, 34}));
  // The eighth notes before it: 68 units, 51 sounding.
  EXPECT_EQ(h.sounds[0].entry, (SoundEntry{784, 51}));
  EXPECT_EQ(h.sounds[1].entry, (SoundEntry{0, 17}));
}

// Each case starts from the initial settings (foreground, normal, T120 L4 O4).
struct StringCase {
  const char* text;
  std::vector<SoundEntry> entries;
};

class StringTable : public PlayerTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringTable, QueuesTheseEntries) {
  PlayMusic(GetParam().text);
  EXPECT_EQ(Entries(), GetParam().entries) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Strings, StringTable,
    ::testing::Values(
        StringCase{"", {}},
        StringCase{"MBMS", {}},
        // Note numbers: 0 is a rest of the current length, 84 the top B.
        StringCase{"MBMST255L64N0", {{0, 8}}},
        StringCase{"MBMST255L64N84", {{7902, 6}, {0, 2}}},
        StringCase{"MBMST255L64N1", {{65, 6}, {0, 2}}},
        StringCase{"MBMST255L64N8N16", {{98, 6}, {0, 2}, {156, 6}, {0, 2}}},
        // Articulation at T255 L4 (D = 137).
        StringCase{"T255L4MNC", {{1047, 119}, {0, 17}}},
        StringCase{"T255L4MSC", {{1047, 102}, {0, 34}}},
        StringCase{"T255L4MLC", {{1047, 137}}},
        // Dots multiply by 3/2 each, rounding down every time.
        StringCase{"T255MLC4.", {{1047, 205}}},
        StringCase{"T255MLC4..", {{1047, 307}}},
        StringCase{"T255MLN0..", {{0, 307}}},
        // A length after a note applies to that note only.
        StringCase{"T255L4MLC8C", {{1047, 68}, {1047, 137}}},
        // Rests: P with its own length, dots allowed; never articulated.
        StringCase{"T255P4", {{0, 137}}},
        StringCase{"T255P4.", {{0, 205}}},
        // Sharps and flats: "#" and "+" raise, "-" lowers, with half-up rounding.
        StringCase{"MLT255L64O5C#", {{2218, 8}}},
        StringCase{"MLT255L64O5C+", {{2218, 8}}},
        StringCase{"MLT255L64O5D-", {{2218, 8}}},
        StringCase{"MLT255L64O2A", {{440, 8}}},
        StringCase{"MLT255L64O6B", {{7902, 8}}},
        // Blanks and ";" between commands; lower case.
        StringCase{"T200 MB MS L8 O3 C", {{523, 65}, {0, 21}}},
        StringCase{"t200;mb;ms;l8;o3;c", {{523, 65}, {0, 21}}},
        StringCase{"mlt255l64o5c#d-", {{2218, 8}, {2218, 8}}}),
    [](const ::testing::TestParamInfo<StringCase>& p) { return fft::CaseName(p.index, p.param.text); });

TEST(MusicDurations, UnitsOfLengthsAndTempos) {
  struct Case {
    int tempo, length, units;
  } cases[] = {{255, 64, 8},  {255, 32, 17}, {255, 8, 68},  {255, 4, 137}, {255, 2, 274},
               {200, 8, 87},  {200, 4, 174}, {200, 2, 349}, {120, 4, 291}, {32, 1, 4368}};
  for (const Case& c : cases) EXPECT_EQ(NoteUnits(c.tempo, c.length, 0), c.units) << "T" << c.tempo << " L" << c.length;
  EXPECT_EQ(UnitsToMicros(291), 499478);  // T120 L4: half a second, less the division's remainder
  EXPECT_EQ(UnitsToMicros(59659), 102400000);
}

TEST(MusicFrequencies, OctavesHalveTheTopOctaveRoundingHalvesUp) {
  struct Case {
    int octave, semitone, hz;
  } cases[] = {
      {6, 0, 4186}, {6, 11, 7902}, {2, 9, 440},  {3, 0, 523},  {0, 0, 65},  {0, 11, 123},
      {5, 1, 2218},  // 2217.5
      {5, 2, 2350},  // 2349.5
      {4, 1, 1109},  // 1108.75
      {0, 7, 98},    {1, 3, 156}, {5, 0, 2093},
  };
  for (const Case& c : cases) EXPECT_EQ(NoteFrequency(c.octave, c.semitone), c.hz) << c.octave << "/" << c.semitone;
}

TEST_F(PlayerTest, SettingsPersistFromStringToString) {
  PlayMusic("MBT200L8O2MS");
  EXPECT_TRUE(h.sounds.empty());
  PlayMusic("C");
  EXPECT_EQ(Entries(), (std::vector<SoundEntry>{{262, 65}, {0, 21}}));
  EXPECT_EQ(Music.settings, (MusicSettings{2, 200, 8, Articulation::Staccato, true}));
  // The note numbers leave the octave alone.
  PlayMusic("N84D");
  EXPECT_EQ(h.sounds.back().entry, (SoundEntry{0, 21}));
  EXPECT_EQ(h.sounds[h.sounds.size() - 2].entry, (SoundEntry{294, 65}));
}

TEST_F(PlayerTest, MalformedStringsQueueNothingAndChangeNothing) {
  using namespace std::string_literals;
  const std::string bad[] = {
      "X", "O7", "O", "T31", "T256", "L0", "L65", "N85", "N", "P0", "P65", "P",
      "C0", "C65", "M", "MX", "B#", "E+", "C-", "F-", "N=I;", "O=I;",
      "O 3",                // a number belongs right after its command
      "T120\tC",            // blanks are spaces only
      "L000004",            // five digits at most
      "O3CDE X",            // a good start does not save a bad end
      "MLT255L64C\xC3\xA9", "C\0"s,
  };
  PlayMusic("MBMST255L64");
  const MusicSettings before = Music.settings;
  for (const std::string& s : bad) {
    EXPECT_FALSE(ParseMusic(s, before).has_value()) << s;
    PlayMusic(s);
    EXPECT_TRUE(h.sounds.empty()) << s;
    EXPECT_EQ(Music.settings, before) << s;
  }
}

TEST(MusicParser, RandomBytesNeverYieldImpossibleEntries) {
  // Whatever is accepted must be playable: positive lengths, and either
  // silence or a note of the seven-octave table.
  std::mt19937 rng(1234);
  const std::string alphabet = "ABCDEFGNOTLPMFBSabcdefg#+-.0123456789 ;=\x01\xff";
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string s(rng() % 24, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    auto parsed = ParseMusic(s, MusicSettings{});
    if (!parsed) continue;
    ++accepted;
    for (const auto& step : parsed->steps) {
      ASSERT_GT(step.entry.units, 0) << s;
      ASSERT_TRUE(step.entry.frequency == 0 || (step.entry.frequency >= 65 && step.entry.frequency <= 7902)) << s;
    }
  }
  EXPECT_GT(accepted, 0);
  // Endless dots grow past any entry; refused, not wrapped around.
  EXPECT_FALSE(ParseMusic("T32L1C" + std::string(80, '.'), MusicSettings{}).has_value());
}

// ---- The note queue ----

TEST_F(PlayerTest, ForegroundStringWaitsForTheOneBefore) {
  PlayMusic("MFMLT120L4C");
  EXPECT_EQ(h.Now(), 0);  // the first entry into an idle player starts at once
  PlayMusic("D");
  EXPECT_EQ(h.Now(), UnitsToMicros(291));
  ASSERT_EQ(h.sounds.size(), 2u);
  EXPECT_EQ(h.sounds[1].start, UnitsToMicros(291));
  EXPECT_EQ(h.sounds[1].entry, (SoundEntry{1175, 291}));
}

TEST_F(PlayerTest, ForegroundReturnsWhenTheLastEntryHasBegun) {
  PlayMusic("MFMST255L4CD");
  // C's tone, C's silence, D's tone each waited for; D's silence sounds on.
  ASSERT_EQ(h.sounds.size(), 4u);
  EXPECT_EQ(h.Now(), UnitsToMicros(102 + 34 + 102));
  EXPECT_EQ(h.sounds[3].start, h.Now());
  // "MB" at the end of a foreground string frees the strings after it.
  PlayMusic("MFCMB");
  const Micros after = h.Now();
  PlayMusic("E");
  EXPECT_EQ(h.Now(), after);
}

TEST_F(PlayerTest, BackgroundBlocksOnlyWhile256EntriesWait) {
  PlayMusic("MBMLT255L64");
  for (int i = 0; i < 1 + kQueueDepth; ++i) PlayMusic("C");
  EXPECT_EQ(h.Now(), 0);  // one sounding, 256 waiting, no wait yet
  EXPECT_EQ(h.waits, 0);
  PlayMusic("C");  // waits for the sounding entry to end
  EXPECT_EQ(h.Now(), UnitsToMicros(8));
  EXPECT_EQ(h.sounds.back().start, UnitsToMicros(8 * 257));
  PlayMusic("C");
  EXPECT_EQ(h.Now(), UnitsToMicros(16));
}

TEST_F(PlayerTest, SwitchingTheSoundOffLeavesTheQueuedNotesPlaying) {
  ff::G.SoundOn = ff::TRUE;
  PlayMusic("MBT255L8CDEFGAB");
  const SoundEntry last = h.sounds.back().entry;
  const Micros end = h.sounds.back().start + UnitsToMicros(last.units);
  ff::panel::ToggleSound();
  ASSERT_EQ(ff::G.SoundOn, ff::FALSE);
  EXPECT_EQ(h.stops, 0) << "the speaker was silenced";
  // Still queued: a note played now (sound on again) begins after them.
  ff::panel::ToggleSound();
  const size_t before = h.sounds.size();
  PlayMusic("MBT255L8C");
  ASSERT_GT(h.sounds.size(), before);
  EXPECT_GE(h.sounds[before].start, end);
}

TEST_F(PlayerTest, AnIdlePlayerStartsAtOnceABusyOneAtTheEnd) {
  PlayMusic("MBMLT255L64C");
  h.SleepUntil(5000);  // inside the first note (8 units = 13.7 ms)
  PlayMusic("C");
  EXPECT_EQ(h.sounds[1].start, UnitsToMicros(8));
  h.SleepUntil(1000000);
  PlayMusic("C");
  EXPECT_EQ(h.sounds[2].start, 1000000);
  EXPECT_EQ(h.Now(), 1000000);
}

TEST_F(PlayerTest, LongRunsKeepTheirExactTotalLength) {
  // Each entry's end comes from the run's total, not from adding rounded
  // entry lengths: 1000 entries of 6 and 2 units end on the exact microsecond.
  PlayMusic("MBMST255L64");
  for (int i = 0; i < 500; ++i) PlayMusic("C");
  const Micros end = Music.timeline.back().end;
  EXPECT_EQ(end, UnitsToMicros(8 * 500));
  EXPECT_EQ(h.sounds.back().start, UnitsToMicros(8 * 500 - 2));
}

TEST_F(PlayerTest, PlayToneObeysTheModeAndItsLimits) {
  PlayMusic("MB");
  PlayTone(1333, 1);
  PlayTone(32767, 1);
  PlayTone(36, 1);      // below the lowest tone
  PlayTone(40000, 1);   // above the highest
  PlayTone(1000, -1);   // no negative durations
  EXPECT_EQ(Entries(), (std::vector<SoundEntry>{{1333, 32}, {32767, 32}}));
  EXPECT_EQ(h.Now(), 0);
  // Ticks x 32 rounded, halves away from zero.
  PlayTone(440, 1.0f / 64);
  EXPECT_EQ(h.sounds.back().entry, (SoundEntry{440, 1}));

  PlayMusic("MF");
  PlayTone(500, 2);
  EXPECT_EQ(h.Now(), UnitsToMicros(32 + 32 + 1));
}

TEST_F(PlayerTest, ZeroUnitToneStopsTheSoundAndQueuesNothing) {
  PlayMusic("MBMLT255L64CCC");
  PlayTone(1333, 0.01f);  // 0.32 units
  EXPECT_EQ(h.stops, 1);
  EXPECT_EQ(h.sounds.size(), 3u);
  EXPECT_TRUE(Music.timeline.empty());
  h.SleepUntil(1000);
  PlayMusic("C");  // the player is idle again: starts at once
  EXPECT_EQ(h.sounds.back().start, 1000);
}

}  // namespace
