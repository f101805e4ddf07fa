#include "sound/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "console/music.h"
#include "player_fixture.h"

using namespace ff;
using namespace ff::console;
using namespace ff::sound;
using ffsound::PlayerTest;
using ffsound::SoundEntry;

namespace {

std::vector<int> Head(const std::vector<int>& v, size_t n) { return {v.begin(), v.begin() + std::min(n, v.size())}; }
std::vector<int> Tail(const std::vector<int>& v, size_t n) { return {v.end() - std::min(n, v.size()), v.end()}; }

TEST(EffectNotes, SequencesOfTheLoops) {
  struct Case {
    int effect;
    size_t count;
    std::vector<int> head, tail;
  } cases[] = {
      // Seven falling nine-note arpeggios, ten semitones apart.
      {1, 63, {24, 21, 18, 15, 12, 9, 6, 3, 0, 34, 31}, {69, 66, 63, 60}},
      // k, k + 8, k - 12, k - 4 for k = 30, 34 ... 70.
      {5, 44, {30, 38, 18, 26, 34, 42, 22, 30}, {70, 78, 58, 66}},
      // Triads j, j + 4, j + 8, j falling from k to k - 24, k rising.
      {6, 273, {24, 28, 32, 20, 24, 28, 16}, {48, 52, 56}},
      // Ten falling runs of seven notes.
      {8, 70, {84, 76, 68, 60, 52, 44, 36, 80, 72}, {48, 40, 32, 24, 16, 8, 0}},
      // Rising triples; the first note is a rest.
      {9, 27, {0, 8, 16, 8, 16, 24}, {64, 72, 80}},
      // Each note with its mirror 84 - j.
      {11, 64, {24, 60, 0, 84, 28, 56, 4, 80}, {84, 0, 60, 24}},
  };
  for (const Case& c : cases) {
    const std::vector<int> notes = EffectNotes(c.effect);
    EXPECT_EQ(notes.size(), c.count) << "effect " << c.effect;
    EXPECT_EQ(Head(notes, c.head.size()), c.head) << "effect " << c.effect;
    EXPECT_EQ(Tail(notes, c.tail.size()), c.tail) << "effect " << c.effect;
    for (int n : notes) EXPECT_TRUE(n >= 0 && n <= 84) << "effect " << c.effect << " note " << n;
  }
  for (int unused : {0, 2, 3, 4, 7, 10, 12, -1}) EXPECT_TRUE(EffectNotes(unused).empty()) << unused;
}

class EffectTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    G.SoundOn = TRUE;
  }
};

TEST_F(EffectTest, EveryNoteIsASixtyFourthInTheBackground) {
  for (int effect : {1, 5, 6, 8, 9, 11}) {
    SetUp();
    G.EffectNumber = static_cast<float>(effect);
    PlaySoundEffect();
    const std::vector<int> notes = EffectNotes(effect);
    const long rests = std::count(notes.begin(), notes.end(), 0);
    EXPECT_EQ(static_cast<long>(h.sounds.size()), 2 * static_cast<long>(notes.size()) - rests) << effect;
    long units = 0;
    for (const auto& s : h.sounds) units += s.entry.units;
    EXPECT_EQ(units, 8L * static_cast<long>(notes.size())) << effect;
    // The preamble's settings stay for whatever plays next.
    EXPECT_EQ(Music.settings, (MusicSettings{4, 255, 64, Articulation::Staccato, true})) << effect;
  }
}

TEST_F(EffectTest, Effect9OpensWithARestThenGAndDSharp) {
  G.EffectNumber = 9;
  PlaySoundEffect();
  ASSERT_GE(h.sounds.size(), 5u);
  EXPECT_EQ(h.sounds[0].entry, (SoundEntry{0, 8}));
  EXPECT_EQ(h.sounds[1].entry, (SoundEntry{98, 6}));
  EXPECT_EQ(h.sounds[2].entry, (SoundEntry{0, 2}));
  EXPECT_EQ(h.sounds[3].entry, (SoundEntry{156, 6}));
  EXPECT_EQ(h.Now(), 0);
}

TEST_F(EffectTest, Effect11OpensWith24And60ThenARestAnd84) {
  G.EffectNumber = 11;
  PlaySoundEffect();
  ASSERT_GE(h.sounds.size(), 6u);
  EXPECT_EQ(h.sounds[0].entry.frequency, NoteFrequency(1, 11));  // note 24
  EXPECT_EQ(h.sounds[2].entry.frequency, NoteFrequency(4, 11));  // note 60
  EXPECT_EQ(h.sounds[4].entry, (SoundEntry{0, 8}));
  EXPECT_EQ(h.sounds[5].entry.frequency, 7902);  // note 84
}

TEST_F(EffectTest, Effect6HoldsTheCallerUntilTheQueueHasRoom) {
  G.EffectNumber = 6;
  PlaySoundEffect();
  const size_t n = h.sounds.size();
  ASSERT_GT(n, 257u);
  // The last entry went in when the one 257 places before it had ended.
  EXPECT_EQ(h.Now(), h.sounds[n - 257].start);
  EXPECT_GT(h.Now(), 1900000);
  EXPECT_LT(h.Now(), 2100000);
}

TEST_F(EffectTest, TheNumberIsRoundedToTheNearestEffect) {
  G.EffectNumber = 8.6f;  // 9: opens with a rest
  PlaySoundEffect();
  ASSERT_FALSE(h.sounds.empty());
  EXPECT_EQ(h.sounds[0].entry, (SoundEntry{0, 8}));

  SetUp();
  G.EffectNumber = 7.5f;  // 8, halves away from zero: opens with note 84
  PlaySoundEffect();
  ASSERT_FALSE(h.sounds.empty());
  EXPECT_EQ(h.sounds[0].entry, (SoundEntry{7902, 6}));

  SetUp();
  G.EffectNumber = 3;  // no such effect: the preamble only
  PlaySoundEffect();
  EXPECT_TRUE(h.sounds.empty());
  EXPECT_TRUE(Music.settings.background);
}

TEST_F(EffectTest, SoundOffQueuesNothingNotEvenThePreamble) {
  G.SoundOn = FALSE;
  G.EffectNumber = 1;
  PlaySoundEffect();
  EXPECT_TRUE(h.sounds.empty());
  EXPECT_EQ(Music.settings, MusicSettings{});
}

}  // namespace
