// The window's pure parts: key events to PC key values, where the picture
// goes in the window, and the player's data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/desktop_layout.h"
#include "platform/data_dir.h"
#include "platform/pc_keys.h"
#include "platform/window/key_map.h"
#include "platform/window/window_platform.h"

namespace {

using namespace ff::platform;
using namespace ff::platform::window;

std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

TEST(WindowKeys, KeyCodesGiveThePcValues) {
  struct Case {
    SDL_Keycode sym;
    uint16_t mod;
    std::string key;
  };
  const Case cases[] = {
      {SDLK_UP, KMOD_NONE, Ext(72)},       {SDLK_DOWN, KMOD_NONE, Ext(80)},     {SDLK_LEFT, KMOD_NONE, Ext(75)},
      {SDLK_RIGHT, KMOD_NONE, Ext(77)},    {SDLK_PAGEUP, KMOD_NONE, Ext(73)},   {SDLK_PAGEDOWN, KMOD_NONE, Ext(81)},
      {SDLK_HOME, KMOD_NONE, Ext(71)},     {SDLK_END, KMOD_NONE, Ext(79)},      {SDLK_INSERT, KMOD_NONE, Ext(82)},
      {SDLK_DELETE, KMOD_NONE, Ext(83)},   {SDLK_F1, KMOD_NONE, Ext(59)},       {SDLK_F10, KMOD_NONE, Ext(68)},
      {SDLK_RETURN, KMOD_NONE, "\r"},      {SDLK_KP_ENTER, KMOD_NONE, "\r"},    {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {SDLK_BACKSPACE, KMOD_NONE, "\x08"}, {SDLK_TAB, KMOD_NONE, "\t"},         {SDLK_TAB, KMOD_LSHIFT, Ext(15)},
      // The keypad: cursor keys with Num Lock off; digits by text with it on.
      {SDLK_KP_8, KMOD_NONE, Ext(72)},     {SDLK_KP_3, KMOD_NONE, Ext(81)},     {SDLK_KP_8, KMOD_NUM, ""},
      // Ctrl-letters are control codes (Ctrl-S switches the sound); Alt
      // with a letter or digit is code 0 and the key's scan code.
      {SDLK_s, KMOD_LCTRL, "\x13"},        {SDLK_a, KMOD_RCTRL, "\x01"},        {SDLK_2, KMOD_LCTRL, Ext(3)},
      {SDLK_s, KMOD_LALT, Ext(31)},        {SDLK_q, KMOD_LALT, Ext(16)},        {SDLK_1, KMOD_LALT, Ext(120)},
      // Plain keys and AltGr (the right Alt) type through text input.
      {SDLK_s, KMOD_NONE, ""},             {SDLK_q, KMOD_RALT, ""},             {SDLK_a, KMOD_LSHIFT, ""},
  };
  for (const Case& c : cases) {
    const KeyPress press = MapKeyDown(c.sym, c.mod);
    EXPECT_EQ(press.key, c.key) << "key code " << c.sym << " mod " << c.mod;
    EXPECT_FALSE(press.toggle_full_screen);
  }
}

// A press taken as a key or a combination drops the text the system sends
// after it (Alt-S types no "s"); a plain letter's text is the key.
TEST(WindowKeys, CombinationsSwallowTheirTextAndAltEnterTogglesFullScreen) {
  EXPECT_TRUE(MapKeyDown(SDLK_s, KMOD_LALT).swallow_text);
  EXPECT_TRUE(MapKeyDown(SDLK_s, KMOD_LCTRL).swallow_text);
  EXPECT_TRUE(MapKeyDown(SDLK_MINUS, KMOD_LALT).swallow_text);
  EXPECT_FALSE(MapKeyDown(SDLK_s, KMOD_NONE).swallow_text);
  EXPECT_FALSE(MapKeyDown(SDLK_q, KMOD_RALT).swallow_text);
  for (uint16_t mod : {KMOD_LALT, KMOD_RALT}) {
    const KeyPress press = MapKeyDown(SDLK_RETURN, mod);
    EXPECT_TRUE(press.toggle_full_screen);
    EXPECT_EQ(press.key, "");
  }
}

// The keys of a text input, one after the other.
const std::string kForeign = ff::platform::ScanKey(ff::platform::kScanForeign);
std::string Typed(const char* utf8, const CodePage& page) {
  std::string keys;
  for (const std::string& key : MapTextInput(utf8, page)) keys += key;
  return keys;
}

TEST(WindowKeys, TextInputBecomesCodePageCharacters) {
  using Keys = std::vector<std::string>;
  const std::string& foreign = kForeign;
  const CodePage& cp437 = DefaultCodePage();
  EXPECT_EQ(MapTextInput("a", cp437), Keys{"a"});
  EXPECT_EQ(MapTextInput(" ;", cp437), (Keys{" ", ";"}));
  EXPECT_EQ(MapTextInput("é", cp437), Keys{"\x82"});  // a French layout's key
  EXPECT_EQ(MapTextInput("ü", cp437), Keys{"\x81"});
  EXPECT_EQ(MapTextInput("ñ¿", cp437), (Keys{"\xA4", "\xA8"}));
  EXPECT_EQ(MapTextInput("€a", cp437), (Keys{foreign, "a"}));  // no glyph in the code page
  EXPECT_EQ(MapTextInput("♥", cp437), Keys{foreign});  // the glyph of code 3: not a control key in disguise
  EXPECT_EQ(MapTextInput("\x7f", cp437), Keys{});
}

TEST(WindowKeys, NationalLettersFromTextInput) {
  // Each as the desktop composes it, dead keys included: SDL's text input
  // carries the finished letter.
  const CodePage& cp437 = DefaultCodePage();
  EXPECT_EQ(Typed("äöüß", cp437), "\x84\x94\x81\xE1");
  EXPECT_EQ(Typed("ÄÖÜ", cp437), "\x8E\x99\x9A");
  EXPECT_EQ(Typed("åÅçÇ", cp437), "\x86\x8F\x87\x80");
  EXPECT_EQ(Typed("òàùèì", cp437), "\x95\x85\x97\x8A\x8D");
  EXPECT_EQ(Typed("£ºª¡", cp437), "\x9C\xA7\xA6\xAD");
  EXPECT_EQ(Typed("§", cp437), kForeign);  // code 21's glyph: a control code in disguise
}

// The running layout's page says what a character's byte is: the same
// letter is another byte in another page, and a letter the page lacks is
// the foreign key (never a byte that shows something else).
TEST(WindowKeys, TextInputThroughTheCodePageInPlay) {
  const struct {
    int page;
    const char* text;
    std::string bytes;
  } cases[] = {
      {865, "øØ", "\x9B\x9D"},              // Danish and Norwegian
      {865, "¢", kForeign},                     // 437's 9B, which 865 gave to ø
      {866, "Иван", "\x88\xA2\xA0\xAD"},     // Russian
      {866, "ё€", "\xF1" + kForeign},
      {737, "αω", "\x98\xE0"},              // Greek: 437 has α at E0, which is ω here
      {857, "şğı", "\x9F\xA7\x8D"},          // Turkish
      {850, "ðþ", "\xD0\xE7"},              // Icelandic
      {852, "čő", "\x9F\x8B"},              // Czech, Hungarian
      {437, "øИα", kForeign + kForeign + "\xE0"},                // the U.S. page: only α
  };
  for (const auto& c : cases)
    EXPECT_EQ(Typed(c.text, CodePageOf(c.page)), c.bytes) << c.page << " " << c.text;
}

// SDL's key codes on a German desktop: the character of each key unshifted,
// the digit row named by its digits as SDL names it on every layout, dead
// keys without a character.
SDL_Keycode GermanKey(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_GRAVE: return SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_GRAVE);  // dead circumflex
    case SDL_SCANCODE_MINUS: return 0xDF;                                         // ß
    case SDL_SCANCODE_EQUALS: return SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_EQUALS);  // dead acute
    case SDL_SCANCODE_Y: return SDLK_z;
    case SDL_SCANCODE_Z: return SDLK_y;
    case SDL_SCANCODE_LEFTBRACKET: return 0xFC;  // ü
    case SDL_SCANCODE_RIGHTBRACKET: return '+';
    case SDL_SCANCODE_SEMICOLON: return 0xF6;   // ö
    case SDL_SCANCODE_APOSTROPHE: return 0xE4;  // ä
    case SDL_SCANCODE_BACKSLASH: return '#';
    case SDL_SCANCODE_NONUSBACKSLASH: return '<';
    case SDL_SCANCODE_COMMA: return ',';
    case SDL_SCANCODE_PERIOD: return '.';
    case SDL_SCANCODE_SLASH: return '-';
    default: break;
  }
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return SDLK_a + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return SDLK_1 + (scancode - SDL_SCANCODE_1);
  if (scancode == SDL_SCANCODE_0) return SDLK_0;
  return SDL_SCANCODE_TO_KEYCODE(scancode);
}

// A desktop of letters outside every layout, as SDL's key codes (their
// Unicode): Greek code points, one a letter key.
SDL_Keycode GreekKey(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 0x3C2 + (scancode - SDL_SCANCODE_A);
  return GermanKey(scancode);
}

TEST(WindowKeys, TheDesktopsKeysFromSdlsKeymap) {
  const std::u32string keys = DesktopKeysFromKeymap(GermanKey);
  ASSERT_EQ(keys.size(), 52u);
  EXPECT_EQ(keys.substr(0, 13), std::u32string(11, U' ') + U"ß ");
  EXPECT_EQ(keys.substr(13, 13), U" qwertzuiopü+");
  EXPECT_EQ(keys.substr(26, 13), U" asdfghjklöä#");
  EXPECT_EQ(keys.substr(39, 13), U"<yxcvbnm,.-  ");
  EXPECT_EQ(ff::keyboard::LayoutOfDesktopKeys(keys), 4);
  // Characters, whatever page would hold them, and no layout has these.
  const std::u32string greek = DesktopKeysFromKeymap(GreekKey);
  EXPECT_EQ(greek[27], U'ς');
  EXPECT_EQ(ff::keyboard::LayoutOfDesktopKeys(greek), -1);
}

TEST(WindowPicture, LargestFourToThreeLetterboxed) {
  struct Case {
    int w, h;
    PictureRect rect;
  };
  const Case cases[] = {
      {720, 540, {0, 0, 720, 540}},          // one step
      {1440, 1080, {0, 0, 1440, 1080}},      // two steps
      {1600, 1200, {0, 0, 1600, 1200}},      // 4:3 between steps: all of it
      {1920, 1080, {240, 0, 1440, 1080}},    // a wide screen: bars left and right
      {1920, 1050, {260, 0, 1400, 1050}},    // maximised under a title bar: no drop to one step
      {800, 1000, {0, 200, 800, 600}},       // a tall window: bars above and below
      {1439, 1080, {0, 0, 1439, 1079}},      // just short of two steps
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.w, c.h), c.rect) << c.w << "x" << c.h;
  }
}

// Every output pixel shows the source pixel under its centre, and a band of
// source rows lands on exactly the output rows that show them, no more:
// a redraw of a few cells touches only their rows.
TEST(WindowPicture, RowsScaleByNearestNeighbourAndBandsStayTheirOwn) {
  std::vector<raster::Pixel> source(raster::kPixels);
  for (int y = 0; y < raster::kHeight; ++y)
    for (int x = 0; x < raster::kWidth; ++x) source[static_cast<size_t>(y) * raster::kWidth + x] = static_cast<raster::Pixel>(y * 1000 + x);
  for (const PictureRect rect : {PictureRect{0, 0, 720, 540}, PictureRect{0, 0, 1440, 1080}, PictureRect{0, 0, 720, 400},
                                 PictureRect{0, 0, 600, 450}}) {
    std::vector<raster::Pixel> out(static_cast<size_t>(rect.w) * rect.h, 0xDEADBEEF);
    int y0 = -1, y1 = -1;
    ScaleRows(source.data(), 0, raster::kHeight - 1, rect, out.data(), rect.w, &y0, &y1);
    ASSERT_EQ(y0, 0);
    ASSERT_EQ(y1, rect.h);
    int previous = -1;
    for (int y = 0; y < rect.h; ++y) {
      const int sy = static_cast<int>(out[static_cast<size_t>(y) * rect.w] / 1000);
      EXPECT_EQ(sy, static_cast<int>((y + 0.5) * raster::kHeight / rect.h)) << rect.w << "x" << rect.h << " row " << y;
      EXPECT_TRUE(sy == previous || sy == previous + 1 || rect.h < raster::kHeight) << "rows skipped at " << y;
      previous = sy;
      for (int x = 0; x < rect.w; ++x)
        ASSERT_EQ(out[static_cast<size_t>(y) * rect.w + x] % 1000, static_cast<raster::Pixel>((x + 0.5) * raster::kWidth / rect.w));
    }
    // The band of cell row 12 alone.
    std::vector<raster::Pixel> band(out.size(), 0xDEADBEEF);
    ScaleRows(source.data(), 11 * 16, 12 * 16 - 1, rect, band.data(), rect.w, &y0, &y1);
    for (int y = 0; y < rect.h; ++y) {
      const bool inside = y >= y0 && y < y1;
      const raster::Pixel p = band[static_cast<size_t>(y) * rect.w];
      EXPECT_EQ(inside, p != 0xDEADBEEF) << "row " << y;
      if (inside) {
        EXPECT_EQ(p, out[static_cast<size_t>(y) * rect.w]);
        EXPECT_EQ(static_cast<int>(p / 1000) / 16, 11);
      } else {
        EXPECT_NE(static_cast<int>(out[static_cast<size_t>(y) * rect.w] / 1000) / 16, 11) << "row " << y << " left out";
      }
    }
  }
}

// A change of a few cells is scaled as the whole picture scales it, into
// exactly the output pixels that show those source pixels; through a
// converter (a target whose pixels are not the raster's) each pixel is the
// converter's word for the same source pixel.
TEST(WindowPicture, ASpanScalesAsTheWholeAndTouchesNothingElse) {
  std::vector<raster::Pixel> source(raster::kPixels);
  for (int y = 0; y < raster::kHeight; ++y)
    for (int x = 0; x < raster::kWidth; ++x) source[static_cast<size_t>(y) * raster::kWidth + x] = static_cast<raster::Pixel>(y * 1000 + x);
  // Into 16-bit words: the source pixel's value, less its top half.
  RowConverter narrow{2, [](const raster::Pixel* in, int n, uint8_t* out, void*) {
                        for (int i = 0; i < n; ++i) reinterpret_cast<uint16_t*>(out)[i] = static_cast<uint16_t>(in[i]);
                      }, nullptr};
  for (const PictureRect rect : {PictureRect{0, 0, 1440, 1080}, PictureRect{0, 0, 720, 540}, PictureRect{0, 0, 1000, 750}}) {
    const size_t n = static_cast<size_t>(rect.w) * rect.h;
    std::vector<raster::Pixel> whole(n);
    ScaleSpan(source.data(), 0, raster::kHeight - 1, 0, raster::kWidth - 1, rect, reinterpret_cast<uint8_t*>(whole.data()),
              rect.w * 4);
    // Two cells of row 7 (columns 30-31), the rows of a dash in them.
    const int first = 6 * 16 + 7, last = 6 * 16 + 8, left = 29 * 9, right = 31 * 9 - 1;
    std::vector<raster::Pixel> span(n, 0xDEADBEEF);
    const ScaledSpan s = ScaleSpan(source.data(), first, last, left, right, rect, reinterpret_cast<uint8_t*>(span.data()),
                                   rect.w * 4);
    std::vector<uint16_t> narrowed(n, 0xBEEF);
    const ScaledSpan t = ScaleSpan(source.data(), first, last, left, right, rect,
                                   reinterpret_cast<uint8_t*>(narrowed.data()), rect.w * 2, &narrow);
    EXPECT_TRUE(s.x0 == t.x0 && s.x1 == t.x1 && s.y0 == t.y0 && s.y1 == t.y1);
    ASSERT_LT(s.x0, s.x1);
    ASSERT_LT(s.y0, s.y1);
    for (int y = 0; y < rect.h; ++y)
      for (int x = 0; x < rect.w; ++x) {
        const size_t i = static_cast<size_t>(y) * rect.w + x;
        const raster::Pixel shown = whole[i];
        const int sy = static_cast<int>(shown / 1000), sx = static_cast<int>(shown % 1000);
        const bool inside = sy >= first && sy <= last && sx >= left && sx <= right;
        EXPECT_EQ(inside, x >= s.x0 && x < s.x1 && y >= s.y0 && y < s.y1) << rect.w << ": " << x << "," << y;
        ASSERT_EQ(span[i], inside ? shown : 0xDEADBEEF) << rect.w << ": " << x << "," << y;
        ASSERT_EQ(narrowed[i], inside ? static_cast<uint16_t>(shown) : 0xBEEF) << rect.w << ": " << x << "," << y;
      }
  }
}

TEST(DataDir, XdgDataHomeElseTheHomesLocalShare) {
  EXPECT_EQ(UserDataDir("/x/data", "/home/p"), "/x/data/fingerfall");
  EXPECT_EQ(UserDataDir("/x/data/", "/home/p"), "/x/data/fingerfall");
  EXPECT_EQ(UserDataDir(nullptr, "/home/p"), "/home/p/.local/share/fingerfall");
  EXPECT_EQ(UserDataDir("", "/home/p"), "/home/p/.local/share/fingerfall");
  // A relative XDG_DATA_HOME is not to be used.
  EXPECT_EQ(UserDataDir("data", "/home/p"), "/home/p/.local/share/fingerfall");
  EXPECT_EQ(UserDataDir(nullptr, nullptr), "");
  EXPECT_EQ(UserDataDir(nullptr, "relative"), "");
}

}  // namespace
