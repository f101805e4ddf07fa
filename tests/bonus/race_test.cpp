// The bonus round as the player sees and hears it: the opening, the burning
// fuse, the typing rules, the results and the screen left behind.
#include <set>
#include <tuple>

#include "platform/pc_keys.h"
#include "sound/effects.h"
#include "game/shields.h"
#include "platform/cp437.h"
#include "race_fixture.h"
#include "shell/startup.h"

using namespace ftbonus;
using ff::platform::SoundEntry;

namespace {

constexpr const char* kBonusMessage = "Bonus Level!!!  Type the paragraph as carefully as you can.";
constexpr const char* kOpeningTune = "T255L8O3GGGGFFFFECDO2BO3C4";
constexpr const char* kResultsTune = "T255L8O3C4O2BO3DCEFG2";
const SoundEntry kKeyTone{32767, 32};    // one clock tick
const SoundEntry kErrorTone{1333, 32};

constexpr uint8_t kOnBlack(int fg) { return static_cast<uint8_t>(fg); }

std::string Blank(int n) { return std::string(n, ' '); }

// A typist that types the given keys one after another, then stops, noting
// where the pointer stood before each key (and after the last).
struct Script {
  std::vector<std::string> keys;
  std::vector<Place> places;
  auto Chooser() {
    return [this](const Place& at, const std::string&) -> std::string {
      places.push_back(at);
      if (places.size() > keys.size()) return "";
      return keys[places.size() - 1];
    };
  }
};

// The entries a piece of music would queue, played on a machine of its own.
std::vector<SoundEntry> Heard(HeadlessPlatform& back, const std::function<void()>& play) {
  const auto music = ff::console::Music;
  const auto effect = G.EffectNumber;
  HeadlessPlatform ear;
  ff::console::Music = {};
  ff::console::Attach(&ear);
  ff::console::PlayMusic("MBMS");
  play();
  ff::console::Attach(&back);
  ff::console::Music = music;
  G.EffectNumber = effect;
  std::vector<SoundEntry> out;
  for (const auto& s : ear.sounds) out.push_back(s.entry);
  return out;
}

std::vector<SoundEntry> Entries(const HeadlessPlatform& h) {
  std::vector<SoundEntry> out;
  for (const auto& s : h.sounds) out.push_back(s.entry);
  return out;
}

// Glyphs at the cells of a region, frame by frame: each change of the
// picture is one entry, with the number of waits it was seen for and the
// virtual time it first showed.
struct Film {
  std::function<bool(int row, int col, uint8_t ch)> pick;
  int top = 1, bottom = 25;
  std::vector<std::vector<std::tuple<int, int, uint8_t, uint8_t>>> frames;  // row, col, char, attribute
  std::vector<int> waits;
  std::vector<Micros> shown;
  void Shoot(const HeadlessPlatform& h) {
    std::vector<std::tuple<int, int, uint8_t, uint8_t>> frame;
    for (int row = top; row <= bottom; ++row)
      for (int col = 1; col <= 80; ++col)
        if (pick(row, col, h.CharAt(row, col))) frame.emplace_back(row, col, h.CharAt(row, col), h.AttrAt(row, col));
    if (frames.empty() || frames.back() != frame) {
      frames.push_back(frame);
      waits.push_back(0);
      shown.push_back(h.VirtualNow());
    }
    ++waits.back();
  }
};

TEST_F(RaceTest, OpeningShowsTheMessagesTheLinesAndThePointerAndFuseArriving) {
  Group(1);
  std::optional<HeadlessPlatform> message, getSetComing, getSet, go;
  Film pointer{[](int, int, uint8_t ch) { return ch == 17 || ch == 3 || ch == kPointer; }, 9, 11};
  Film fuse{[](int, int, uint8_t ch) { return ch == '_' || ch == '/' || ch == 179 || ch == '\\'; }, 15, 18};
  typist.choose = [](const Place&, const std::string&) { return std::string(); };
  typist.watch = [&](HeadlessPlatform& p) {
    if (!message && ShowsAt(p, 12, 11, kBonusMessage)) message = p;
    if (!getSetComing && ShowsAt(p, 7, 40, "s")) getSetComing = p;
    if (!getSet && ShowsAt(p, 7, 36, "Get set!")) getSet = p;
    if (!go && Racing(p)) go = p;
    if (getSet && !go) {
      pointer.Shoot(p);
      fuse.Shoot(p);
    }
  };
  Run();
  ASSERT_TRUE(message && getSetComing && getSet && go);

  // The invitation, centred on column 40 in light magenta, gone before "Get set!".
  EXPECT_EQ(message->AttrAt(12, 11), kOnBlack(13));
  EXPECT_EQ(message->AttrAt(12, 69), kOnBlack(13));
  EXPECT_EQ(getSetComing->RowText(12), Blank(80));
  EXPECT_EQ(getSet->AttrAt(7, 36), kOnBlack(15));

  // The five lines: lines LineOrder(1-5) of the group, in yellow from column 15.
  std::set<int> order(Bonus.LineOrder + 1, Bonus.LineOrder + 11);
  EXPECT_EQ(order, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  for (int i = 1; i <= 5; ++i) {
    EXPECT_TRUE(ShowsAt(*go, 10 + i, 15, Rec.ParagraphLines[1][Bonus.LineOrder[i]])) << i;
    EXPECT_EQ(go->AttrAt(10 + i, 15), kOnBlack(14)) << i;
  }

  // The pointer comes along row 9 from the right, turns at column 5 and
  // stops at column 14 of row 11, one cell a frame, bright white.
  std::vector<std::tuple<int, int, uint8_t>> expected;
  for (int c = 79; c >= 6; --c) expected.emplace_back(9, c, 17);
  expected.emplace_back(10, 5, 3);
  for (int c = 6; c <= 14; ++c) expected.emplace_back(11, c, kPointer);
  std::vector<std::tuple<int, int, uint8_t>> seen;
  for (const auto& frame : pointer.frames) {
    if (frame.empty()) continue;
    ASSERT_EQ(frame.size(), 1u) << "one pointer at a time";
    const auto [row, col, ch, attr] = frame[0];
    EXPECT_EQ(attr, kOnBlack(15));
    seen.emplace_back(row, col, ch);
  }
  EXPECT_EQ(seen, expected);

  // The spark runs right along row 18, up the side and left along row 15,
  // stopping one column right of the fifth line, in light cyan.
  const int stop = 15 + static_cast<int>(typist.lines[4].size());
  expected.clear();
  for (int c = 2; c <= 72; ++c) expected.emplace_back(18, c, '_');
  expected.emplace_back(18, 73, '/');
  expected.emplace_back(17, 74, 179);
  expected.emplace_back(16, 73, '\\');
  for (int c = 72; c >= stop; --c) expected.emplace_back(15, c, '_');
  seen.clear();
  for (const auto& frame : fuse.frames) {
    if (frame.empty()) continue;
    ASSERT_EQ(frame.size(), 1u) << "one spark at a time";
    const auto [row, col, ch, attr] = frame[0];
    EXPECT_EQ(attr, kOnBlack(11));
    seen.emplace_back(row, col, ch);
  }
  EXPECT_EQ(seen, expected);

  // "Go!" over "Get set!"; the race starts with the spark on the fuse's end
  // and the pointer left of line 1.
  EXPECT_EQ(go->AttrAt(7, 39), kOnBlack(15));
  EXPECT_EQ(go->CharAt(11, 14), kPointer);
  EXPECT_EQ(go->TextAt(15, stop, 1), "-");
  EXPECT_EQ(go->AttrAt(15, stop), kOnBlack(11));
  // Sound off: nothing heard at all.
  EXPECT_TRUE(h.sounds.empty());
}

TEST_F(RaceTest, NoTypingBurnsEveryLineToTheFirstCharacterAndPaysNothing) {
  Group(1);
  G.SoundOn = ff::TRUE;
  const auto opening = Heard(h, [] {
    ff::console::PlayMusic(kOpeningTune);
    G.EffectNumber = 8;
    ff::sound::PlaySoundEffect();
  });
  const auto closing = Heard(h, [] { ff::console::PlayMusic(kResultsTune); });
  std::vector<std::string> lastRace;
  Film cell{[](int, int, uint8_t) { return true; }, 15, 15};
  typist.choose = [](const Place&, const std::string&) { return std::string(); };
  typist.watch = [&](HeadlessPlatform& p) {
    if (!Racing(p)) return;
    lastRace.clear();
    for (int row = 11; row <= 15; ++row) lastRace.push_back(p.TextAt(row, 14, 57));
    const int last = 14 + static_cast<int>(typist.lines[4].size());
    cell.pick = [last](int, int col, uint8_t) { return col == last; };
    cell.Shoot(p);
  };
  Run();
  ASSERT_EQ(lastRace.size(), 5u);

  // The last picture of the race: everything burnt but the first character
  // of line 1, with the spark on the second.
  EXPECT_EQ(lastRace[0], "►" + typist.lines[0].substr(0, 1) + "-" + Blank(54));
  for (int i = 1; i < 5; ++i) EXPECT_EQ(lastRace[i], Blank(57)) << "line " << i + 1;
  EXPECT_EQ(Bonus.FuseLine, 1);
  EXPECT_EQ(Bonus.FusePos, 1);

  // On each character the spark shows five glyphs, each for a phase of 16
  // polls of 5 ms (80 ms to the microsecond), then leaves the cell blank.
  std::vector<std::string> glyphs;
  for (const auto& frame : cell.frames) glyphs.push_back(ff::platform::Cp437Glyph(std::get<2>(frame[0])));
  EXPECT_EQ(glyphs, (std::vector<std::string>{typist.lines[4].substr(typist.lines[4].size() - 1), "-", "/", "│",
                                              "\\", "-", " "}));
  ASSERT_EQ(cell.frames.size(), 7u);
  for (size_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(std::get<3>(cell.frames[i][0]), kOnBlack(11)) << i;
    EXPECT_EQ(cell.shown[i + 1] - cell.shown[i], 80 * kMs) << i;
    EXPECT_EQ(cell.waits[i], 1) << "a phase with nothing typed is one wait, not one a poll";
  }

  // "Bravo!" centred on column 39 in magenta; the result line on column 38.
  ASSERT_TRUE(results.shot);
  EXPECT_TRUE(ShowsAt(Shot(), 11, 37, "Bravo!"));
  EXPECT_EQ(Shot().AttrAt(11, 37), kOnBlack(5));
  EXPECT_TRUE(ShowsAt(Shot(), 13, 22, " 0 WPM, 0% Error = 0 bonus points."));
  EXPECT_EQ(Shot().AttrAt(13, 23), kOnBlack(13));
  EXPECT_TRUE(ShowsAt(Shot(), 1, 69, " 0        "));
  EXPECT_TRUE(ShowsAt(Shot(), 2, 69, " -        "));
  EXPECT_EQ(G.Score, 0);
  EXPECT_EQ(G.BestWpm, 0);

  // Heard: the opening tune, effect 8, and the closing tune, nothing else.
  std::vector<SoundEntry> all = opening;
  all.insert(all.end(), closing.begin(), closing.end());
  EXPECT_EQ(Entries(h), all);

  // Afterwards the whole playfield is blank again.
  ff::console::Present();
  for (int row = 4; row <= 19; ++row) EXPECT_EQ(h.RowText(row), Blank(80)) << "row " << row;
}

TEST_F(RaceTest, TheIdleSparkBurnsTwoAndAHalfCharactersASecondWhateverTheCalibration) {
  Group(1);
  // 1.0 on today's machines; about 6 when the start-up loop stalled to 3 ticks.
  for (float factor : {1.0f, ff::shell::SpeedFactorForTicks(3)}) {
    G.SpeedFactor = factor;
    std::vector<Micros> moves;
    int line = 0, pos = 0;
    typist = Typist{};
    typist.choose = [](const Place&, const std::string&) { return std::string(); };
    typist.watch = [&](HeadlessPlatform& p) {
      if (!Racing(p) || (Bonus.FuseLine == line && Bonus.FusePos == pos)) return;
      line = Bonus.FuseLine;
      pos = Bonus.FusePos;
      moves.push_back(p.VirtualNow());
    };
    typist.Attach(h);
    Run();
    ASSERT_GT(moves.size(), 20u);
    for (size_t i = 2; i < 20; ++i) EXPECT_EQ(moves[i] - moves[i - 1], 400 * kMs) << "factor " << factor << ", cell " << i;
  }
}

TEST_F(RaceTest, KeysTypedBeforeGoAreThrownAway) {
  Group(1);
  bool typed = false;
  typist.choose = [](const Place&, const std::string&) { return std::string(); };
  typist.watch = [&](HeadlessPlatform& p) {
    if (typed || !ShowsAt(p, 7, 36, "Get set!")) return;
    typed = true;
    for (const char* key : {"g", "x", " "}) p.KeyAfter(0, key);  // the first letter, a wrong one, a blank
  };
  Run();
  ASSERT_TRUE(typed);
  EXPECT_EQ(Bonus.CorrectKeys, 0);
  EXPECT_EQ(Bonus.TypingErrors, 0);
  EXPECT_EQ(G.Score, 0);
}

TEST_F(RaceTest, TheResultsStandFourSeconds) {
  Group(1);
  Micros shown = -1, erasing = -1;
  typist.choose = [](const Place&, const std::string&) { return std::string(); };
  typist.watch = [&](HeadlessPlatform& p) {
    if (shown < 0 && p.TextAt(13, 1, 80).find("bonus points.") != std::string::npos) shown = p.VirtualNow();
    if (shown >= 0 && erasing < 0 && !ShowsAt(p, 11, 37, "Bravo!")) erasing = p.VirtualNow();
  };
  Run();
  ASSERT_GE(shown, 0);
  ASSERT_GE(erasing, 0);
  // A wait of 4 whole seconds of the clock: more than 3, at most 4, then
  // the first frame of the rating's erasing.
  EXPECT_GT(erasing - shown, 3 * kSecond);
  EXPECT_LE(erasing - shown, 4 * kSecond + ff::console::kFrameMicros);
}

TEST_F(RaceTest, TypingRules) {
  Group(1, std::vector<std::string>(10, "Ab"));
  G.SoundOn = ff::TRUE;
  struct Case {
    const char* why;
    std::string key;
    Place after;
    bool accepted;
  };
  const Case cases[] = {
      {"a lower-case key for a capital", "a", {1, 2}, true},
      {"a capital for a lower-case letter", "B", {1, 2}, false},
      {"the right letter", "b", {1, 3}, true},
      {"another key at the line end", "x", {1, 3}, false},
      {"Backspace corrects nothing", "\b", {1, 3}, false},
      {"a character the page lacks", ff::platform::ScanKey(ff::platform::kScanForeign), {1, 3}, false},
      {"the space bar ends a line", " ", {2, 1}, true},
      {"the capital itself", "A", {2, 2}, true},
      {"Enter within a line", "\r", {2, 2}, false},
      {"the right letter", "b", {2, 3}, true},
      {"Enter ends a line", "\r", {3, 1}, true},
  };
  Script script;
  for (const auto& c : cases) script.keys.push_back(c.key);
  std::optional<HeadlessPlatform> lineOneDone;
  std::vector<std::string> scoreInLine;
  typist.choose = [&, chooser = script.Chooser()](const Place& at, const std::string& due) {
    if (script.places.size() == 7) lineOneDone = h;  // before "A", after the space
    // After "a" and after "b": scored, but not yet shown.
    if (script.places.size() == 1 || script.places.size() == 3) scoreInLine.push_back(h.TextAt(1, 69, 3));
    return chooser(at, due);
  };
  size_t tonesBefore = 0;
  typist.watch = [&](HeadlessPlatform& p) {
    if (!typist.raced) tonesBefore = p.sounds.size();
  };
  Run();

  ASSERT_EQ(script.places.size(), std::size(cases) + 1);
  std::vector<SoundEntry> tones, expectedTones;
  for (size_t i = tonesBefore; i < h.sounds.size(); ++i)
    if (h.sounds[i].entry == kKeyTone || h.sounds[i].entry == kErrorTone) tones.push_back(h.sounds[i].entry);
  int errors = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(script.places[i + 1].line, c.after.line) << c.why;
    EXPECT_EQ(script.places[i + 1].pos, c.after.pos) << c.why;
    expectedTones.push_back(c.accepted ? kKeyTone : kErrorTone);
    errors += c.accepted ? 0 : 1;
  }
  EXPECT_EQ(tones, expectedTones);
  EXPECT_EQ(Bonus.TypingErrors, errors);
  EXPECT_EQ(Bonus.CorrectKeys, 6);

  // Line 1 done: its cells and the line end are a double rule, the pointer
  // waits left of line 2, and the score shows 1 + 2 + 3.
  ASSERT_TRUE(lineOneDone);
  EXPECT_EQ(lineOneDone->TextAt(11, 14, 3), "═══");
  EXPECT_EQ(lineOneDone->AttrAt(11, 15), kOnBlack(15));
  EXPECT_EQ(lineOneDone->TextAt(12, 14, 3), "►Ab");
  EXPECT_EQ(lineOneDone->AttrAt(12, 14), kOnBlack(15));
  EXPECT_EQ(lineOneDone->AttrAt(12, 15), kOnBlack(14));
  EXPECT_TRUE(ShowsAt(*lineOneDone, 1, 69, " 6 "));
  // Within a line the score display is left alone.
  EXPECT_EQ(scoreInLine, (std::vector<std::string>{" 0 ", " 0 "}));

  // The n-th accepted key is worth n points; five errors in eleven keys cost
  // 45 %.
  EXPECT_EQ(Bonus.ErrorPercent, 45);
  EXPECT_EQ(G.Score, 21 + Bonus.BonusPoints);
  EXPECT_TRUE(ShowsAt(Shot(), 11, 34, "Wonderful!!!"));
}

TEST_F(RaceTest, PauseAndSoundKeysWorkInTheRaceAndAreNoErrors) {
  Group(1, std::vector<std::string>(10, "ab"));
  G.PauseAllowed = ff::TRUE;
  Script script;
  script.keys = {"a", kCtrlS, kEsc, "z", "b"};
  typist.choose = script.Chooser();
  bool paused = false, soundShown = false;
  typist.watch = [&](HeadlessPlatform& p) {
    paused = paused || ShowsAt(p, 6, 15, "The game has been halted.  To resume, press a key.");
    soundShown = soundShown || (typist.raced && ShowsAt(p, 1, 58, "♫"));
  };
  Run();
  EXPECT_TRUE(paused);
  EXPECT_TRUE(soundShown);
  EXPECT_EQ(G.SoundOn, ff::TRUE);
  EXPECT_EQ(Bonus.TypingErrors, 0);  // the key that ended the pause is gone too
  EXPECT_EQ(Bonus.CorrectKeys, 2);
  EXPECT_EQ(script.places.back().pos, 3);
}

TEST_F(RaceTest, AnEmptyLineCanNeverBePassed) {
  std::vector<std::string> lines(10, "ab");
  lines[3] = "";  // line 4 of the group: shown second (checked below)
  Group(1, lines);
  Script script;
  script.keys = {"a", "b", "\r", "\r", " ", "a", Ext(77)};
  typist.choose = script.Chooser();
  Run();
  ASSERT_EQ(Bonus.LineOrder[2], 4) << "the shuffle no longer shows line 4 second; pick the empty line anew";
  for (size_t i = 3; i < script.places.size(); ++i) {
    EXPECT_EQ(script.places[i].line, 2) << i;
    EXPECT_EQ(script.places[i].pos, 1) << i;
  }
  EXPECT_EQ(Bonus.CorrectKeys, 3);
  EXPECT_EQ(Bonus.TypingErrors, 4);
  EXPECT_TRUE(ShowsAt(Shot(), 11, 34, "Well done!!"));
}

// The typist's text, all typed at once when the race starts, as a fast
// typist's keys or a paste arrive between two polls.
void TypeAtStart(Typist& typist, const std::string& text, std::function<void(HeadlessPlatform&)>& afterwards) {
  typist.choose = [](const Place&, const std::string&) { return std::string(); };
  typist.watch = [&typist, text, &afterwards, typed = false](HeadlessPlatform& p) mutable {
    if (typist.raced && !typed) {
      typed = true;
      for (char c : text) p.KeyAfter(0, std::string(1, c));
    }
    if (afterwards) afterwards(p);
  };
}

TEST_F(RaceTest, AllFiveLinesTypedShowNoRatingAndLeaveNothingOnRowSixteen) {
  Group(1, std::vector<std::string>(10, "abc"));
  std::optional<HeadlessPlatform> done;
  bool rating = false;
  std::function<void(HeadlessPlatform&)> look = [&](HeadlessPlatform& p) {
    if (!done && p.CharAt(16, 14) == kPointer) done = p;
    if (results.shot && !rating) rating = Shot().TextAt(11, 1, 80) != Blank(80);
  };
  TypeAtStart(typist, "abc\rabc\rabc\rabc\rabc\r", look);
  Run();
  ASSERT_TRUE(done);
  for (int row = 11; row <= 15; ++row) EXPECT_EQ(done->TextAt(row, 14, 4), "════") << row;
  EXPECT_EQ(done->AttrAt(16, 14), kOnBlack(15));
  EXPECT_EQ(Bonus.TypingLine, 6);
  ASSERT_TRUE(results.shot);
  EXPECT_FALSE(rating);
  EXPECT_EQ(Shot().RowText(11), Blank(80));
  ff::console::Present();
  for (int row = 4; row <= 19; ++row) EXPECT_EQ(h.RowText(row), Blank(80)) << "row " << row;
}

TEST_F(RaceTest, TypingAheadStopsAtTheEndOfTheSixthLineAndAnInstantRaceCountsAsOneSecond) {
  Group(1, std::vector<std::string>(10, "ab"));
  bool below = false;
  std::function<void(HeadlessPlatform&)> look = [&](HeadlessPlatform& p) {
    for (int row = 17; row <= 25; ++row)
      for (int col = 10; col <= 70; ++col) below = below || p.CharAt(row, col) == kPointer || p.CharAt(row, col) == 205;
  };
  // Five lines, the unseen sixth, and one more line that is never reached.
  TypeAtStart(typist, "ab\rab\rab\rab\rab\rab\rab\r", look);
  Run();
  EXPECT_FALSE(below);
  EXPECT_EQ(Bonus.TypingLine, 6);
  EXPECT_EQ(Bonus.CorrectKeys, 17);
  EXPECT_EQ(Bonus.TypingErrors, 4);
  // All keys went in before the spark's next step: no second of the clock
  // passed, and the race counts as one.
  EXPECT_TRUE(ShowsAt(Shot(), 13, 18, " 170 WPM, 19% Error = 137700 bonus points."));
}

class GroupTest : public RaceTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(GroupTest, TheKeysInPlayChooseTheGroup) {
  const auto [keys, group] = GetParam();
  for (int g = 1; g <= 8; ++g) Group(g);
  G.KeysInPlay = static_cast<int16_t>(keys);
  typist.choose = [](const Place&, const std::string&) { return std::string(); };
  Run();
  ASSERT_EQ(typist.lines.size(), 5u);
  for (const auto& line : typist.lines) EXPECT_EQ(line.substr(0, 8), "g" + std::to_string(group) + " line ") << keys;
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupTest,
                         ::testing::Values(std::pair{8, 1}, std::pair{16, 2}, std::pair{40, 5}, std::pair{64, 8}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& p) {
                           return std::to_string(p.param.first) + "KeysGroup" + std::to_string(p.param.second);
                         });

// Ten lines of 36 lower-case characters.
std::vector<std::string> EvenLines() {
  std::vector<std::string> lines;
  for (int i = 1; i <= 10; ++i) {
    std::string line = "line " + std::to_string(i) + " of the race";
    while (line.size() < 36) line += line.size() % 5 == 4 ? ' ' : static_cast<char>('a' + line.size() % 26);
    lines.push_back(line);
  }
  return lines;
}

class FortyWpmTest : public RaceTest, public ::testing::WithParamInterface<std::tuple<float, float, const char*>> {};

TEST_P(FortyWpmTest, AFortyWpmTypistReachesLineThreeAndRaisesOnlyALowerBest) {
  const auto [best, bestAfter, shown] = GetParam();
  Group(1, EvenLines());
  G.BestWpm = best;
  ff::game::ShowBestWpm();
  typist.interval = 250 * kMs;  // four keys a second: 40 on the round's scale
  Run();
  // 102 keys in 25 seconds of the clock: 40.8 words a minute, shown as 41.
  EXPECT_EQ(Bonus.TypingErrors, 0);
  EXPECT_EQ(Bonus.CorrectKeys, 102);
  EXPECT_EQ(Bonus.Wpm, 41);
  EXPECT_TRUE(ShowsAt(Shot(), 11, 34, "Wonderful!!!"));
  EXPECT_TRUE(ShowsAt(Shot(), 13, 19, " 41 WPM, 0% Error = 41000 bonus points."));
  EXPECT_EQ(G.Score, 102 * 103 / 2 + 41000);
  EXPECT_EQ(G.BestWpm, bestAfter);
  EXPECT_TRUE(ShowsAt(Shot(), 2, 69, shown));
}

INSTANTIATE_TEST_SUITE_P(Best, FortyWpmTest,
                         ::testing::Values(std::tuple{0.0f, 41.0f, " 41 "}, std::tuple{40.0f, 41.0f, " 41 "},
                                           std::tuple{41.0f, 41.0f, " 41 "}, std::tuple{55.0f, 55.0f, " 55 "}),
                         [](const auto& p) { return "BestBefore" + std::to_string(static_cast<int>(std::get<0>(p.param))); });

TEST_F(RaceTest, ARaceAcrossMidnightIsTimedAsAnyOther) {
  // The same race, once in the morning and once started ten seconds before
  // midnight: the clock's wrap must not change the speed.
  std::vector<std::string> lines;
  for (int start : {10 * 3600, 86400 - 10}) {
    h = HeadlessPlatform();
    typist = Typist();
    results = {};
    SetUp();
    h.SetLocalTime({2026, 12, 31, start / 3600, start / 60 % 60, start % 60, 0});
    Group(1, EvenLines());
    typist.interval = 250 * kMs;
    Run();
    ASSERT_TRUE(results.shot);
    lines.push_back(Shot().TextAt(13, 1, 80));
  }
  EXPECT_GT(Bonus.StartTime, 86390);
  EXPECT_NE(lines[0].find(" 41 WPM"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], lines[0]);
}

TEST_F(RaceTest, LinesUpTo55FitWholeLongerOnesAreCutToTheScreen) {
  // A line of 55 stands in columns 15-69 and the spark enters it at column
  // 70. Items of the paragraph file may hold 255 characters; one longer than
  // 65 would put the spark's first cell beyond column 80.
  struct Case {
    int length;
    size_t shown;
  } cases[] = {{55, 55}, {70, 65}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    typist = Typist{};
    Group(1, std::vector<std::string>(10, std::string(c.length, 'x')));
    // Line 1 typed to its very end, then nothing: the spark meets the pointer
    // as it enters line 1, on its first cell.
    typist.choose = [](const Place& at, const std::string& due) { return at.line == 1 && due != "\r" ? due : ""; };
    typist.interval = 100 * kMs;
    typist.Attach(h);
    Run();
    EXPECT_EQ(typist.lines, std::vector<std::string>(5, std::string(c.shown, 'x')));
    EXPECT_EQ(Bonus.CorrectKeys, static_cast<int>(c.shown));
    EXPECT_EQ(Bonus.FuseLine, 1);
    EXPECT_EQ(Bonus.FusePos, static_cast<int>(c.shown) + 1);
    ff::console::Present();
    for (int row = 4; row <= 19; ++row) EXPECT_EQ(h.RowText(row), Blank(80)) << "row " << row;
  }
}

}  // namespace
