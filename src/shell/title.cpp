#include "shell/title.h"

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/music.h"
#include "panel/waits.h"
#include "state/colors.h"
#include "state/globals.h"

namespace ff::shell {

using namespace console;
using namespace panel;

namespace {

// Foreground and background of each picture row 1-21, as console colour
// codes used as they stand: the title looks the same on both display schemes.
// From the top the foregrounds run grey, light blue, light cyan, light green,
// yellow, light red, light magenta, bright white over changing dark grounds.
constexpr std::string_view kTitleColors =
    "8,1  9,0  9,1  9,3  11,1 11,3 11,2 10,3 10,2 10,6 14,2 "
    "14,6 14,4 12,6 12,4 12,5 13,4 13,5 13,7 15,5 15,7";

constexpr int kTitleRows = 21;

// Three bombs falling towards a keyboard; the big one hangs under the logo
// with its fuse burning past the logo's corner:
//
//    1         2         3         4         5         6         7         8
//    .         .         .         .         .         .         .         .
//  1                ▒                                      ▒   ▒
//  2             ▒     ▒                                    ▒▒▒       ▒
//  3                ▒                                   ▒▒  ▒ ▒    ▒     ▒
//  4             ▒     ▒                              ▒▒
//  5                ▒                     ▒▒▒▒▒   ▒▒▒▒               ▒▒▒
//  6               ▒▒▒                 ▒▒▒▒▒▒▒▒▒▒▒                ▒▒▒▒▒▒▒▒▒
//  7            ▒▒▒▒▒▒▒▒▒            ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒             ▒▒▒▒▒▒▒▒▒▒▒
//  8           ▒▒▒▒▒▒▒▒▒▒▒          ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒            ▒▒▒▒▒▒▒▒▒▒▒
//  9           ▒▒▒▒▒▒▒▒▒▒▒          ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒             ▒▒▒▒▒▒▒▒▒
// 10            ▒▒▒▒▒▒▒▒▒           ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
// 11              ▒▒▒▒▒              ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
// 12                                   ▒▒▒▒▒▒▒▒▒▒▒
// 14         ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒
// 15         ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒
// 17           ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒
// 18           ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒
// 20             ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒
// 21             ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒  ▒▒▒▒
//
// Stored as character pairs, one pair a cell: row + 40, then column + 40. The
// cells are in reading order, so the picture rains down band by band.
constexpr std::string_view kPicture[] = {
    R"~()8)_)c*5*;*`*a*b*j+8+\+]+`+b+g+m,5,;,Z,[-8-N-O-P-Q-R-V-W-X-Y)~",
    R"~(-i-j-k.7.8.9.K.L.M.N.O.P.Q.R.S.T.U.f.g.h.i.j.k.l.m.n/4/5/6/7)~",
    R"~(/8/9/:/;/</I/J/K/L/M/N/O/P/Q/R/S/T/U/V/W/e/f/g/h/i/j/k/l/m/n)~",
    R"~(/o030405060708090:0;0<0=0H0I0J0K0L0M0N0O0P0Q0R0S0T0U0V0W0X0e)~",
    R"~(0f0g0h0i0j0k0l0m0n0o131415161718191:1;1<1=1H1I1J1K1L1M1N1O1P)~",
    R"~(1Q1R1S1T1U1V1W1X1f1g1h1i1j1k1l1m1n2425262728292:2;2<2H2I2J2K)~",
    R"~(2L2M2N2O2P2Q2R2S2T2U2V2W2X363738393:3I3J3K3L3M3N3O3P3Q3R3S3T)~",
    R"~(3U3V3W4K4L4M4N4O4P4Q4R4S4T4U616263646768696:6=6>6?6@6C6D6E6F)~",
    R"~(6I6J6K6L6O6P6Q6R6U6V6W6X6[6\6]6^6a6b6c6d6g6h6i6j6m6n6o6p7172)~",
    R"~(73747778797:7=7>7?7@7C7D7E7F7I7J7K7L7O7P7Q7R7U7V7W7X7[7\7]7^)~",
    R"~(7a7b7c7d7g7h7i7j7m7n7o7p93949596999:9;9<9?9@9A9B9E9F9G9H9K9L)~",
    R"~(9M9N9Q9R9S9T9W9X9Y9Z9]9^9_9`9c9d9e9f9i9j9k9l9o9p9q9r:3:4:5:6)~",
    R"~(:9:::;:<:?:@:A:B:E:F:G:H:K:L:M:N:Q:R:S:T:W:X:Y:Z:]:^:_:`:c:d)~",
    R"~(:e:f:i:j:k:l:o:p:q:r<5<6<7<8<;<<<=<><A<B<C<D<G<H<I<J<M<N<O<P)~",
    R"~(<S<T<U<V<Y<Z<[<\<_<`<a<b<e<f<g<h<k<l<m<n=5=6=7=8=;=<===>=A=B)~",
    R"~(=C=D=G=H=I=J=M=N=O=P=S=T=U=V=Y=Z=[=\=_=`=a=b=e=f=g=h=k=l=m=n)~",
    "!",
};

// A cell outside the colour bands would have no colours to be drawn in; the
// table is checked once, here, rather than at every showing.
constexpr bool PictureStaysInBands() {
  for (std::string_view line : kPicture) {
    if (line == "!") return true;
    if (line.size() % 2 != 0) return false;
    for (size_t i = 0; i < line.size(); i += 2) {
      const int row = line[i] - 40, col = line[i + 1] - 40;
      if (row < 1 || row > kTitleRows || col < 1 || col > 80) return false;
    }
  }
  return false;  // no end mark
}
static_assert(PictureStaysInBands());

// The version and the credit notice both grow from column 40.
constexpr std::string_view kCredit = "Fingerfall Touch-Typing: an arcade for ten fingers!";
static_assert(kCredit.size() == 51);

// Reads the colour pairs of the stored table, as numbers separated by commas
// and blanks.
void ReadTitleColors(int (&fg)[kTitleRows + 1], int (&bg)[kTitleRows + 1]) {
  size_t pos = 0;
  auto next = [&pos]() {
    while (pos < kTitleColors.size() && (kTitleColors[pos] < '0' || kTitleColors[pos] > '9')) ++pos;
    int value = 0;
    while (pos < kTitleColors.size() && kTitleColors[pos] >= '0' && kTitleColors[pos] <= '9')
      value = value * 10 + (kTitleColors[pos++] - '0');
    return value;
  };
  for (int row = 1; row <= kTitleRows; ++row) {
    fg[row] = next();
    bg[row] = next();
  }
}

// Takes what was typed since the last look while late start-up keys are
// watched: true once a Space asks for the title to go. Every other key is
// dropped, as the title's wait drops what was typed while it drew.
bool SkipAsked(LateStartUpKeys& late) {
  if (!late.watched) return false;
  for (std::string key = ReadKey(); !key.empty(); key = ReadKey()) {
    if (key == "M" || key == "m") late.monochrome = true;
    if (key == " ") return true;
  }
  return false;
}

// 63 rising arpeggios of four notes a major third apart, each starting a
// semitone below the one before. Queued in the background: the player holds
// the loop back only while its queue is full, then the drawing goes on under
// the last notes. False when a late Space cut them short.
bool PlayArpeggios(LateStartUpKeys& late) {
  PlayMusic("T255L64");
  for (int j = 80; j >= 18; --j) {
    for (int note : {j - 12, j - 8, j - 4, j}) {
      PlayMusic("N" + std::to_string(note));
      if (SkipAsked(late)) return false;
    }
  }
  return true;
}

// The title skipped while it showed: the arpeggios still queued are not
// heard over the menu (a tone of no length empties the queue).
void Skipped() {
  if (G.SoundOn != FALSE) PlayTone(37, 0);
}

void DrawPicture(const int (&fg)[kTitleRows + 1], const int (&bg)[kTitleRows + 1]) {
  const std::string shade = Chr(177);
  for (std::string_view line : kPicture) {
    if (line == "!") break;
    for (size_t i = 0; i + 1 < line.size(); i += 2) {
      const int row = line[i] - 40, col = line[i + 1] - 40;
      SetColors(fg[row], bg[row]);
      MoveCursor(row, col);
      WriteText(shade);
    }
  }
}

}  // namespace

void ShowTitle(LateStartUpKeys& late) {
  SetColors(7, 0, 0);
  ClearScreen();
  int fg[kTitleRows + 1] = {}, bg[kTitleRows + 1] = {};
  ReadTitleColors(fg, bg);
  // "FF" in full and half blocks, 19 columns wide, above the picture.
  const std::string logo[4] = {
      "█████████ █████████"_cp,
      "███▄▄▄▄   ███▄▄▄▄  "_cp,
      "███▀▀▀▀   ███▀▀▀▀  "_cp,
      "███       ███      "_cp,
  };
  SetColors(15, 0);
  for (int i = 0; i < 4; ++i) {
    MoveCursor(1 + i, 31);
    WriteText(logo[i]);
  }
  if (G.SoundOn != FALSE && !PlayArpeggios(late)) return Skipped();
  DrawPicture(fg, bg);
  const auto skip = [&late] { return SkipAsked(late); };
  SetColors(Scheme.White, 0);
  if (!panel::RevealMessage(G.VersionText, 23, 40, skip)) return Skipped();
  SetColors(Scheme.BrightWhite, 0);
  if (!panel::RevealMessage(kCredit, 25, 40, skip)) return Skipped();
  if (SkipAsked(late)) return Skipped();
  panel::WaitSeconds(8);
  // The key that ended the wait is a start-up key too.
  if (late.watched && (G.KeyIn == "M" || G.KeyIn == "m")) late.monochrome = true;
  if (late.watched && G.KeyIn == " ") return Skipped();
  ClearScreen();
  for (int i = 0; i < 30; ++i) panel::WaitFrame();
}

}  // namespace ff::shell
