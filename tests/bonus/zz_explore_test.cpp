/*
 * Races the scripted typist over the game's own paragraphs, for four groups at four speeds each,
 * and prints how far it got; no result is asserted.
 */
#include "race_fixture.h"
#include <cstdio>
using namespace ftbonus;
namespace {
class Sweep : public RaceTest, public ::testing::WithParamInterface<std::tuple<int,int>> {};
TEST_P(Sweep, Go) {
  auto [group, wpm] = GetParam();
  RealParagraphs();
  G.KeysInPlay = group * 8;
  // The round scores one key a second as 10 WPM, so 40 WPM needs a key every 250 ms.
  typist.interval = 10 * kSecond / wpm;
  Micros t0 = -1, t1 = 0;
  typist.watch = [&](HeadlessPlatform& p) { if (Racing(p)) { if (t0 < 0) t0 = p.VirtualNow(); t1 = p.VirtualNow(); } };
  Run();
  int burnt = 0; // chars burnt
  std::printf("group %d typist %d wpm: line %d pos %d correct %d wpm %d race %.1fs\n", group, wpm, Bonus.TypingLine, Bonus.TypingPos, Bonus.CorrectKeys, Bonus.Wpm, (t1-t0)/1e6);
  (void)burnt;
}
INSTANTIATE_TEST_SUITE_P(All, Sweep, ::testing::Combine(::testing::Values(1,2,4,8), ::testing::Values(10,20,40,60)));
}
