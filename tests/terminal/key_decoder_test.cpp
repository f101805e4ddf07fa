#include "platform/terminal/key_decoder.h"
#include "platform/pc_keys.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using ff::platform::KeyDecoder;
using ff::platform::Micros;

constexpr Micros kMs = 1000;

std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }

// Feeds every byte at the same instant (as one read delivers them), then
// lets the Esc timeout pass, and returns all keys decoded.
std::vector<std::string> DecodeAll(const std::string& bytes, Micros at = 0) {
  KeyDecoder d;
  for (unsigned char b : bytes) d.Feed(b, at);
  d.Tick(at + KeyDecoder::kEscTimeout);
  std::vector<std::string> keys;
  while (d.HasKey()) keys.push_back(d.TakeKey());
  return keys;
}

// The same bytes arriving one at a time, each 1 ms after the last (a slow
// link cutting a sequence into pieces, still within the Esc timeout).
std::vector<std::string> DecodeTrickled(const std::string& bytes) {
  KeyDecoder d;
  Micros t = 0;
  std::vector<std::string> keys;
  for (unsigned char b : bytes) {
    d.Feed(b, t);
    t += kMs;
    d.Tick(t);
    while (d.HasKey()) keys.push_back(d.TakeKey());
  }
  d.Tick(t + KeyDecoder::kEscTimeout);
  while (d.HasKey()) keys.push_back(d.TakeKey());
  return keys;
}

struct SequenceCase {
  const char* name;
  std::string bytes;
  std::string key;
};

class SequenceTable : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SequenceTable, DecodesToOneKeyWholeAndByteByByte) {
  const SequenceCase& c = GetParam();
  EXPECT_EQ(DecodeAll(c.bytes), std::vector<std::string>{c.key}) << c.name;
  EXPECT_EQ(DecodeTrickled(c.bytes), std::vector<std::string>{c.key}) << c.name;
}

const std::string E = "\x1b";

INSTANTIATE_TEST_SUITE_P(
    Dialects, SequenceTable,
    ::testing::Values(
        // Function keys: xterm SS3 and CSI forms, VT220/rxvt tilde form,
        // Linux console ESC [ [ form.
        SequenceCase{"xterm F1", E + "OP", Ext(59)}, SequenceCase{"xterm F2", E + "OQ", Ext(60)},
        SequenceCase{"xterm F3", E + "OR", Ext(61)}, SequenceCase{"xterm F4", E + "OS", Ext(62)},
        SequenceCase{"vt F1", E + "[11~", Ext(59)}, SequenceCase{"vt F2", E + "[12~", Ext(60)},
        SequenceCase{"vt F3", E + "[13~", Ext(61)}, SequenceCase{"vt F5", E + "[15~", Ext(63)},
        SequenceCase{"F6", E + "[17~", Ext(64)}, SequenceCase{"F7", E + "[18~", Ext(65)},
        SequenceCase{"F8", E + "[19~", Ext(66)}, SequenceCase{"F9", E + "[20~", Ext(67)},
        SequenceCase{"F10", E + "[21~", Ext(68)},
        SequenceCase{"linux F1", E + "[[A", Ext(59)}, SequenceCase{"linux F2", E + "[[B", Ext(60)},
        SequenceCase{"linux F3", E + "[[C", Ext(61)}, SequenceCase{"linux F5", E + "[[E", Ext(63)},
        SequenceCase{"xterm Shift-F1", E + "[1;2P", Ext(59)},
        SequenceCase{"old xterm Ctrl-F3", E + "O5R", Ext(61)},
        SequenceCase{"rxvt Ctrl-F2", E + "[12^", Ext(60)},
        // Cursor keys, normal and application mode, with modifiers.
        SequenceCase{"up", E + "[A", Ext(72)}, SequenceCase{"down", E + "[B", Ext(80)},
        SequenceCase{"right", E + "[C", Ext(77)}, SequenceCase{"left", E + "[D", Ext(75)},
        SequenceCase{"app up", E + "OA", Ext(72)}, SequenceCase{"app left", E + "OD", Ext(75)},
        SequenceCase{"xterm Ctrl-Up", E + "[1;5A", Ext(72)},
        SequenceCase{"xterm Alt-Shift-Right", E + "[1;4C", Ext(77)},
        SequenceCase{"rxvt Shift-Down", E + "[b", Ext(80)},
        SequenceCase{"rxvt Ctrl-Left", E + "Od", Ext(75)},
        SequenceCase{"rxvt Alt-Up", E + E + "[A", Ext(72)},
        // Editing keys in their several spellings.
        SequenceCase{"pgup", E + "[5~", Ext(73)}, SequenceCase{"pgdn", E + "[6~", Ext(81)},
        SequenceCase{"Ctrl-PgDn", E + "[6;5~", Ext(81)},
        SequenceCase{"xterm home", E + "[H", Ext(71)}, SequenceCase{"xterm end", E + "[F", Ext(79)},
        SequenceCase{"app home", E + "OH", Ext(71)}, SequenceCase{"app end", E + "OF", Ext(79)},
        SequenceCase{"vt home", E + "[1~", Ext(71)}, SequenceCase{"vt end", E + "[4~", Ext(79)},
        SequenceCase{"rxvt home", E + "[7~", Ext(71)}, SequenceCase{"rxvt end", E + "[8~", Ext(79)},
        SequenceCase{"insert", E + "[2~", Ext(82)}, SequenceCase{"delete", E + "[3~", Ext(83)},
        SequenceCase{"shift-tab", E + "[Z", Ext(15)},
        SequenceCase{"keypad enter", E + "OM", "\r"}, SequenceCase{"keypad 7", E + "Ow", "7"},
        // Alt + letter and digit: code 0 and the PC scan code.
        SequenceCase{"Alt-S", E + "s", Ext(31)}, SequenceCase{"Alt-Shift-S", E + "S", Ext(31)},
        SequenceCase{"Alt-Q", E + "q", Ext(16)}, SequenceCase{"Alt-P", E + "p", Ext(25)},
        SequenceCase{"Alt-A", E + "a", Ext(30)}, SequenceCase{"Alt-L", E + "l", Ext(38)},
        SequenceCase{"Alt-Z", E + "z", Ext(44)}, SequenceCase{"Alt-M", E + "m", Ext(50)},
        SequenceCase{"Alt-1", E + "1", Ext(120)}, SequenceCase{"Alt-0", E + "0", Ext(129)},
        // Single bytes.
        SequenceCase{"Ctrl-S", "\x13", "\x13"}, SequenceCase{"Ctrl-Q", "\x11", "\x11"},
        SequenceCase{"Ctrl-A", "\x01", "\x01"}, SequenceCase{"tab", "\t", "\t"},
        SequenceCase{"DEL backspace", "\x7f", "\x08"}, SequenceCase{"^H backspace", "\x08", "\x08"},
        SequenceCase{"enter CR", "\r", "\r"}, SequenceCase{"enter LF", "\n", "\r"},
        SequenceCase{"Ctrl-@", std::string(1, '\0'), Ext(3)}, SequenceCase{"space", " ", " "},
        SequenceCase{"lone Esc", E, E},
        // UTF-8 to code page 437.
        SequenceCase{"e acute", "\xC3\xA9", "\x82"}, SequenceCase{"n tilde", "\xC3\xB1", "\xA4"},
        SequenceCase{"light shade", "\xE2\x96\x91", "\xB0"},
        SequenceCase{"sharp s", "\xC3\x9F", "\xE1"},
        // The national keyboards' own letters, two bytes each.
        SequenceCase{"a umlaut", "\xC3\xA4", "\x84"}, SequenceCase{"A umlaut", "\xC3\x84", "\x8E"},
        SequenceCase{"o umlaut", "\xC3\xB6", "\x94"}, SequenceCase{"u umlaut", "\xC3\xBC", "\x81"},
        SequenceCase{"a ring", "\xC3\xA5", "\x86"}, SequenceCase{"c cedilla", "\xC3\xA7", "\x87"},
        SequenceCase{"o grave", "\xC3\xB2", "\x95"}, SequenceCase{"pound", "\xC2\xA3", "\x9C"},
        SequenceCase{"inverted question mark", "\xC2\xBF", "\xA8"},
        // What xterm sends for Alt-S when Alt is not sent as Esc: still the
        // glyph a player typing o acute means, not the Alt key.
        SequenceCase{"o acute", "\xC3\xB3", "\xA2"}),
    [](const ::testing::TestParamInfo<SequenceCase>& p) { return fft::CaseName(p.index, p.param.name); });

// A read that ends inside a character: the rest, however late, completes it
// (there is no timeout inside UTF-8, as there is after a lone ESC).
TEST(KeyDecoder, ACharacterSplitAcrossReadsIsOneKey) {
  KeyDecoder d;
  d.Feed(0xC3, 0);
  d.Tick(10 * KeyDecoder::kEscTimeout);
  EXPECT_FALSE(d.HasKey());
  d.Feed(0xB6, 10 * KeyDecoder::kEscTimeout);
  EXPECT_EQ(d.TakeKey(), "\x94");
  EXPECT_FALSE(d.HasKey());
}

TEST(KeyDecoder, EscTimesOutAtTheDeadlineAndNotBefore) {
  KeyDecoder d;
  EXPECT_FALSE(d.Deadline().has_value());
  d.Feed(0x1B, 100 * kMs);
  ASSERT_TRUE(d.Deadline().has_value());
  EXPECT_EQ(*d.Deadline(), 100 * kMs + KeyDecoder::kEscTimeout);
  d.Tick(100 * kMs + KeyDecoder::kEscTimeout - 1);
  EXPECT_FALSE(d.HasKey());
  d.Tick(100 * kMs + KeyDecoder::kEscTimeout);
  EXPECT_EQ(d.TakeKey(), "\x1b");
  EXPECT_FALSE(d.Deadline().has_value());
}

TEST(KeyDecoder, EscThenLetterIsAltOnlyWithinTheTimeout) {
  // Within the timeout: Alt-S.
  KeyDecoder quick;
  quick.Feed(0x1B, 0);
  quick.Feed('s', KeyDecoder::kEscTimeout - 1);
  EXPECT_EQ(quick.TakeKey(), Ext(31));
  EXPECT_FALSE(quick.HasKey());

  // Later (without a Tick in between, as when both bytes are read by one
  // late read): Esc, then the letter.
  KeyDecoder late;
  late.Feed(0x1B, 0);
  late.Feed('s', KeyDecoder::kEscTimeout);
  EXPECT_EQ(late.TakeKey(), "\x1b");
  EXPECT_EQ(late.TakeKey(), "s");
  EXPECT_FALSE(late.HasKey());
}

TEST(KeyDecoder, EscapeSequenceAfterATimedOutEscIsStillAKey) {
  KeyDecoder d;
  d.Feed(0x1B, 0);
  for (unsigned char b : std::string("\x1b[B")) d.Feed(b, 40 * kMs);
  EXPECT_EQ(d.TakeKey(), "\x1b");
  EXPECT_EQ(d.TakeKey(), Ext(80));
  EXPECT_FALSE(d.HasKey());
}

TEST(KeyDecoder, MixedTypeAheadKeepsItsOrder) {
  EXPECT_EQ(DecodeAll("ab\x1b[Bc\x13\x1bOP\r"),
            (std::vector<std::string>{"a", "b", Ext(80), "c", "\x13", Ext(59), "\r"}));
}

TEST(KeyDecoder, EscPressedTwiceGivesTwoEscs) {
  EXPECT_EQ(DecodeAll("\x1b\x1b"), (std::vector<std::string>{"\x1b", "\x1b"}));
  // Three in a row: the third still waits for its timeout.
  EXPECT_EQ(DecodeAll("\x1b\x1b\x1b"), (std::vector<std::string>{"\x1b", "\x1b", "\x1b"}));
  // Esc, then Alt-S.
  EXPECT_EQ(DecodeAll("\x1b\x1bs"), (std::vector<std::string>{"\x1b", Ext(31)}));
}

TEST(KeyDecoder, AltWithAKeyThatHasNoPcAltCodeGivesTheKey) {
  EXPECT_EQ(DecodeAll("\x1b;"), std::vector<std::string>{";"});
  EXPECT_EQ(DecodeAll("\x1b\x7f"), std::vector<std::string>{"\x08"});
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  const std::vector<std::string> unknown = {
      "\x1b[200~",            // a paste bracket (never enabled)
      "\x1b[?1;2c",           // a device report
      "\x1b[99~",             // an unassigned number
      "\x1b[I",               // focus in
      "\x1b[24;80R",          // a cursor position report
      "\x1b[[Z",              // not a Linux function key
      "\x1bOz",               // unknown SS3
      "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1A",  // longer than any key
  };
  for (const std::string& seq : unknown) {
    EXPECT_EQ(DecodeAll(seq + "x"), std::vector<std::string>{"x"}) << testing::PrintToString(seq);
  }
}

TEST(KeyDecoder, ControlByteInsideASequenceEndsItAndCounts) {
  EXPECT_EQ(DecodeAll("\x1b[1;\r"), std::vector<std::string>{"\r"});
  // A fresh ESC inside a sequence starts over.
  EXPECT_EQ(DecodeAll("\x1b[1\x1b[A"), std::vector<std::string>{Ext(72)});
}

TEST(KeyDecoder, Utf8WithoutACodePageGlyphIsForeignAndMalformedIsDropped) {
  const std::string foreign = ff::platform::ScanKey(ff::platform::kScanForeign);
  const std::vector<std::string> foreigners = {
      "\xE2\x82\xAC",      // euro sign: not in code page 437
      "\xE2\x99\xAA",      // a note: code 13's glyph, which would be Enter
      "\xE2\x86\x90",      // left arrow: code 27's glyph, which would be Esc
      "\xF0\x9F\x98\x80",  // an emoji
  };
  for (const std::string& bytes : foreigners)
    EXPECT_EQ(DecodeAll(bytes + "k"), (std::vector<std::string>{foreign, "k"})) << testing::PrintToString(bytes);
  const std::vector<std::string> dropped = {
      "\xC0\x80",      // overlong NUL
      "\xE0\x80\xA9",  // overlong
      "\xED\xA0\x80",  // a surrogate
      "\xA9",          // a lone continuation byte
      "\xFF",
  };
  for (const std::string& bytes : dropped) {
    EXPECT_TRUE(DecodeAll(bytes + "").empty()) << testing::PrintToString(bytes);
    EXPECT_EQ(DecodeAll(bytes + "k"), std::vector<std::string>{"k"}) << testing::PrintToString(bytes);
  }
  // Cut short by an ASCII byte: the partial character goes, the byte stays.
  EXPECT_EQ(DecodeAll("\xE2\x96z"), std::vector<std::string>{"z"});
}

// A character typed is the byte that shows it in the running layout's code
// page; a character that page lacks is the foreign key, never another byte.
TEST(KeyDecoder, CharactersBecomeBytesOfTheCodePageInPlay) {
  const std::string kForeign = ff::platform::ScanKey(ff::platform::kScanForeign);
  const struct {
    int page;
    std::string typed;
    std::vector<std::string> keys;
  } cases[] = {
      {866, "Иван", {"\x88", "\xA2", "\xA0", "\xAD"}},  // Russian
      {865, "øØ", {"\x9B", "\x9D"}},                    // Danish and Norwegian
      {865, "¢k", {kForeign, "k"}},                     // 437's 9B, which 865 gave to ø
      {737, "αά", {"\x98", "\xE1"}},                    // Greek, ά as the tonos composes it
      {857, "şİ", {"\x9F", "\x98"}},                    // Turkish
      {852, "ůř", {"\x85", "\xFD"}},                    // Czech
      {437, "αøИ", {"\xE0", kForeign, kForeign}},       // the U.S. page: α only
      {437, "ã€♥", {kForeign, kForeign, kForeign}},      // ♥: code 3's glyph, no control key in disguise
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    d.SetCodePage(ff::platform::CodePageOf(c.page));
    for (unsigned char b : c.typed) d.Feed(b, 0);
    std::vector<std::string> keys;
    while (d.HasKey()) keys.push_back(d.TakeKey());
    EXPECT_EQ(keys, c.keys) << c.page << " " << c.typed;
  }
}

TEST(KeyDecoder, GarbageNeverBreaksIt) {
  std::set<int> scan_codes = {3,  15, 59, 60, 61, 62, 63, 64, 65, 66,  67,  68,
                              71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 133, 134, ff::platform::kScanForeign};
  for (int c = 16; c <= 50; ++c) scan_codes.insert(c);
  for (int c = 120; c <= 131; ++c) scan_codes.insert(c);

  std::mt19937 rng(12345);
  // Bytes biased towards the ones that steer the parser.
  const std::string steering = "\x1b[O;~1234567890ABCDPQRS\xC3\xE2\xA9\x80\r";
  KeyDecoder d;
  Micros t = 0;
  for (int i = 0; i < 200000; ++i) {
    uint8_t b = (rng() % 2) ? static_cast<uint8_t>(steering[rng() % steering.size()]) : static_cast<uint8_t>(rng());
    t += rng() % 4 == 0 ? 30 * kMs : 0;
    d.Feed(b, t);
    while (d.HasKey()) {
      const std::string k = d.TakeKey();
      ASSERT_FALSE(k.empty());
      if (k.size() == 2) {
        ASSERT_EQ(k[0], '\0');
        ASSERT_TRUE(scan_codes.count(static_cast<unsigned char>(k[1]))) << int(static_cast<unsigned char>(k[1]));
      } else {
        ASSERT_EQ(k.size(), 1u);
        ASSERT_NE(k[0], '\0');
        ASSERT_NE(k[0], '\n');
        ASSERT_NE(k[0], '\x7f');
      }
    }
  }
  // Whatever state it was left in, a CR and a letter come through.
  d.Tick(t + KeyDecoder::kEscTimeout);
  while (d.HasKey()) d.TakeKey();
  d.Feed('\r', t + KeyDecoder::kEscTimeout);
  d.Feed('q', t + KeyDecoder::kEscTimeout);
  EXPECT_EQ(d.TakeKey(), "\r");
  EXPECT_EQ(d.TakeKey(), "q");
}

TEST(KeyDecoder, AFloodOfKeysIsCappedNotUnbounded) {
  KeyDecoder d;
  for (size_t i = 0; i < KeyDecoder::kMaxQueued + 50; ++i) d.Feed('z', 0);
  EXPECT_EQ(d.QueuedKeys(), KeyDecoder::kMaxQueued);
}

}  // namespace
