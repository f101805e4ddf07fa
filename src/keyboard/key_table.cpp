#include "keyboard/key_table.h"

#include <algorithm>
#include <iterator>

#include "platform/code_page.h"

namespace ff::keyboard {

namespace {

// The layouts share the physical keys, so their texts have the same shape:
// four rows of 13 cells, unshifted then shifted; the U.S. ones leave the key
// left of 1, the key left of Enter (the home row's thirteenth cell) and the
// key left of Z blank. Each order starts with the index fingers' home keys and
// goes outwards along the home row, then the reaches, with the letters and the
// marks of sentences before the digits and symbols.
constexpr Layout kLayouts[kLayoutCount] = {
    {"us", "U.S.",
     "  1!2@3#4$5%6^7&8*9(0)-_=+  qQwWeErRtTyYuUiIoOpP[{]}  aAsSdDfFgGhHjJkKlL;:'\""
     "    zZxXcCvVbBnNmM,<.>/?",
     "FJDKSLA;HEOTIR.WNGUCPYX,MZ:B?QV1483759206$/#(%)&-'_\"*=!@+^<>[]{}"},
    // The ANSI variant: brackets on the digit row, the slash and equals at
    // the end of the top row, the hyphen at the end of the home row.
    {"dvorak", "Dvorak",
     "  1!2@3#4$5%6^7&8*9(0)[{]}  '\",<.>pPyYfFgGcCrRlL/?=+  aAoOeEuUiIdDhHtTnNsS-_"
     "    ;:qQjJkKxXbBmMwWvVzZ",
     "UHETONASIDRLCP.GYFMWB,KV;J:X?QZ1483759206$/#(%)&-'_\"*=!@+^<>[]{}"},
    {"colemak", "Colemak",
     "  1!2@3#4$5%6^7&8*9(0)-_=+  qQwWfFpPgGjJlLuUyY;:[{]}  aArRsStTdDhHnNeEiIoO'\""
     "    zZxXcCvVbBkKmM,<.>/?",
     "TNSERIAOHDLUCP.FGMWYB,KV;J:X?QZ1483759206$/#(%)&-'_\"*=!@+^<>[]{}"},
    // The national keyboards, with the key left of 1 (row 0's first cell), the
    // key left of Enter (row 2's last) and the key left of Z, Y or W (row 3's
    // first). Blank halves are dead keys or characters outside the layout's
    // code page. The texts are bytes of that page (437 where none is named);
    // the octal escapes are the national characters. Where a grid holds more
    // than 64 characters, the rarest are left out of the order; German and
    // Norwegian have only 63 and Swedish 61, so their orders are that long and
    // their last level brings one key (Danish, Icelandic and Canadian French
    // have 62).
    // U.K. English
    {"uk", "U.K.",
     "`\2521!2\"3\2344$5%6^7&8*9(0)-_=+"
     "  qQwWeErRtTyYuUiIoOpP[{]}"
     "  aAsSdDfFgGhHjJkKlL;:'@#~"
     "\\|zZxXcCvVbBnNmM,<.>/?",
     "FJDKSLA;HEOTIR.WNGUCPYX,MZ:B?QV1483759206$\234/#(%)&-'_\"*=!@+<>[]{}"},
    // German
    {"de", "German",
     " \3701!2\"3 4$5%6&7/8(9)0=\341?  "
     "  qQwWeErRtTzZuUiIoOpP\201\232+*"
     "  aAsSdDfFgGhHjJkKlL\224\231\204\216#'"
     "<>yYxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\231HENIRT.UGC,MOBWZ\216\232-P\341V:Y?XQ1483759206$/#(%)&;'_\"*=!+<>\370"},
    // French
    {"fr", "French",
     "\375~&1\2022\"3'4(5-6\2127_8\2079\2050)\370=+"
     "  aAzZeErRtTyYuUiIoOpP  $\234"
     "  qQsSdDfFgGhHjJkKlLmM\227%*\346"
     "<>wWxXcCvVbBnN,?;.:/! ",
     "FJDKSLQMHEAIRNTU.OC,P\220GVB'\212\205XYZ\200\227?W;:!1483759206$/(%)&-_\"*=+<>\234\370"},
    // Spanish
    {"es", "Spanish",
     "\247\2461!2\"3\3724$5%6&7/8(9)0='?\255\250"
     "  qQwWeErRtTyYuUiIoOpP  +*"
     "  aAsSdDfFgGhHjJkKlL\244\245  \207\200"
     "<>zZxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\245HEORNIT.UC,MPBGV-YQ:Z?XW\2001483759206\250\255$/(%)&'_\"*=!+<>\247\246\372;"},
    // Italian
    {"it", "Italian",
     "\\|1!2\"3\2344$5%6&7/8(9)0='?\215^"
     "  qQwWeErRtTyYuUiIoOpP\212\202+*"
     "  aAsSdDfFgGhHjJkKlL\225\207\205\370\227 "
     "<>zZxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\225HEIONRT.UC,MPVG\205ZB\212'\227\220\215?Q:XYW-1483759206$/(%)&;_\"*=!+<>\370"},
    // Swedish and Finnish
    {"sv", "Swedish and Finnish",
     " \2531!2\"3#4 5%6&7/8(9)0=+?  "
     "  qQwWeErRtTyYuUiIoOpP\206\217  "
     "  aAsSdDfFgGhHjJkKlL\224\231\204\216'*"
     "<>zZxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\231HENRIT\216.GOMUV,\217PB-YC:?WXQZ1483759206/#(%)&'_\"*=!+<>\253;"},
    // Portuguese, in code page 860: its keys keep code page 437's bytes, and
    // the page adds the tilde's ã õ Ã Õ
    {"pt", "Portuguese",
     "\\|1!2\"3#4$5%6&7/8(9)0='?\256\257"
     "  qQwWeErRtTyYuUiIoOpP+*  "
     "  aAsSdDfFgGhHjJkKlL\207\200\247\246  "
     "<>zZxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\200HEOIRNT.UC,MPVGBQ-ZX:Y?W1483759206\247\246$/#(%)&'_\"*=!+<>\256\257\\;", 860},
    // 10: Swiss German, in code page 850 (its § and £, and the capitals of
    // è é à). Three keys hold two letters that are not one letter's cases,
    // ü è, ö é and ä à: each letter is a key of the order, taught as its
    // capital, both in that key's cell. § ° £ are the rarest, left out.
    {"ch", "Swiss German",
     "\365\3701+2\"3*4\2075%6&7/8(9)0='?  "
     "  qQwWeErRtTzZuUiIoOpP\201\212 !"
     "  aAsSdDfFgGhHjJkKlL\224\202\204\205$\234"
     "<>yYxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\231HENIRT.UGC,MOBWZ\216\232-PV:Y?XQ\220\324\267\200!'14837592"
     "06$/(%)&;\"_*=+<>",
     850},
    // 11: Swiss French, in code page 850: Swiss German's keys, with è é à
    // unshifted and ü ö ä under Shift.
    {"ch-fr", "Swiss French",
     "\365\3701+2\"3*4\2075%6&7/8(9)0='?  "
     "  qQwWeErRtTzZuUiIoOpP\212\201 !"
     "  aAsSdDfFgGhHjJkKlL\202\224\205\204$\234"
     "<>yYxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\220EIRNTU.OC,PMQ'\324VGBH\267-ZYX\200W?!:\231\232\21614837592"
     "06;\"$/(%)&_*=+<>",
     850},
    // 12: Belgian, in code page 850: the French keyboard's letters, with § and !
    // unshifted on the digit row and = + right of the colon. The circumflex
    // and diaeresis are one dead key; ², ³, µ and £ are the rarest and are
    // left out of the order.
    {"be", "Belgian",
     "\375\374&1\2022\"3'4(5\3656\2127!8\2079\2050)\370-_"
     "  aAzZeErRtTyYuUiIoOpP  $*"
     "  qQsSdDfFgGhHjJkKlLmM\227%\346\234"
     "<>wWxXcCvVbBnN,?;.:/=+",
     "FJDKSLQMHEAIRNTU.OC,P\220GVB'\324\267XYZ\200\353?W;:!1483759206$/(%)&-_\"*=+<>\370\365", 850},
    // 13: Latin American Spanish, in code page 850 (its ¿ and ¡ left of
    // Backspace). Of its 67 characters the bar and the braces, which Spanish
    // prose does not use, are left out; ¿ ? ¡ ! come with the last letters,
    // so that the early texts can ask and exclaim as Spanish writes it.
    {"latam", "Latin American",
     "|\3701!2\"3#4$5%6&7/8(9)0='?\250\255"
     "  qQwWeErRtTyYuUiIoOpP  +*"
     "  aAsSdDfFgGhHjJkKlL\244\245{[}]"
     "<>zZxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\245HEORNIT.UC,MPBGVYQZ\250?X\255!W-:;1483759206$/(%)&'_\"*=+<>[]#\370", 850},
    // 14: Brazilian ABNT2, in code page 850. Its twelfth key of the bottom
    // row, / and ? right of ;, is row 3's cell 11, which no other keyboard
    // fills. The key left of Z (the backslash and the bar) is left out of
    // its 66 characters.
    {"br", "Brazilian",
     "'\"1!2@3#4$5%6 7&8*9(0)-_=+"
     "  qQwWeErRtTyYuUiIoOpP  [{"
     "  aAsSdDfFgGhHjJkKlL\207\200  ]}"
     "\\|zZxXcCvVbBnNmM,<.>;:/?",
     "FJDKSLA\200HEOIRNT.UC,MPVGBQ-ZX:Y?!W;1483759206\"/'$()%&_*=+@#<>[]{}", 850},
    // 15: Canadian French, in code page 863: the U.S. keys for the letters and
    // digits, é under the slash's place, the apostrophe over the comma and
    // the period on both levels of its key. The circumflex, the cedilla and
    // diaeresis and the grave are dead keys; every letter they build is in
    // the page.
    {"ca", "Canadian French",
     "#|1!2\"3/4$5%6?7&8*9(0)-_=+"
     "  qQwWeErRtTyYuUiIoOpP    "
     "  aAsSdDfFgGhHjJkKlL;:  <>"
     "\256\257zZxXcCvVbBnNmM,'..\202\220",
     "FJDKSLA;HEIRNTUO.\220C,P'MVGBQXYZW:?!\256\2571483759206$/(%)&-_\"*=+<>#|", 863},
    // 16: Danish, in code page 865 (its ø and Ø)
    {"dk", "Danish",
     "\253 1!2\"3#4\2575%6&7/8(9)0=+?  "
     "  qQwWeErRtTyYuUiIoOpP\206\217  "
     "  aAsSdDfFgGhHjJkKlL\221\222\233\235'*"
     "<>zZxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\222HENRIT\235.GOMUV,\217PB-YC:?WXQZ1483759206/#(%)&'_\"*=!+<>\253;\257", 865},
    // 17: Norwegian, in code page 865: ø and æ change places from Danish
    {"no", "Norwegian",
     "| 1!2\"3#4\2575%6&7/8(9)0=+?\\ "
     "  qQwWeErRtTyYuUiIoOpP\206\217  "
     "  aAsSdDfFgGhHjJkKlL\233\235\221\222'*"
     "<>zZxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\235HENRIT\222.GOMUV,\217PB-YC:?WXQZ1483759206/#(%)&'_\"*=!+<>|;\257\\", 865},
    // 18: Icelandic, in code page 850 (ð Ð þ Þ, and the acute's á é í ó ú ý);
    // ð and þ, common in every sentence, come before the rarer letters
    {"is", "Icelandic",
     "  1!2\"3#4$5%6&7/8(9)0=\224\231-_"
     "  qQwWeErRtTyYuUiIoOpP\320\321'?"
     "  aAsSdDfFgGhHjJkKlL\221\222  +*"
     "<>zZxXcCvVbBnNmM,;.:\347\350",
     "FJDKSLA\222HENRIT\321.GOMUV,\350\231PB-YC:?XWQZ1483759206/#(%)&'_\"*=!+<>;$", 850},
    // Turkish Q, code page 857: the dotless and the dotted i are two keys,
    // ı I where the U.S. keyboard has i, i İ left of Enter; the order names
    // each by its capital. The key left of 1 carries " and é.
    {"tr", "Turkish Q",
     "\"\2021!2'3^4+5%6&7/8(9)0=*?-_"
     "  qQwWeErRtTyYuU\215IoOpP\247\246\201\232"
     "  aAsSdDfFgGhHjJkKlL\237\236i\230,;"
     "<>zZxXcCvVbBnNmM\224\231\207\200.:",
     "FJDKSLA\236E\230NRIMY.TUOB\232ZG,\200H\246VC\231P?':!-QWX\220"
     "1483759206+/(%)&;_\"*=^<>",
     857},
    // Turkish F, code page 857: the keyboard laid out by the frequency of
    // Turkish letters, u i e a under the left hand and k m l y under the
    // right; ı I is on the top row.
    {"tr-f", "Turkish F",
     "+*1!2\"3^4$5%6&7'8(9)0=/?-_"
     "  fFgG\247\246\215IoOdDrRnNhHpPqQwW"
     "  uUi\230eEaA\201\232tTkKmMlLyY\237\236xX"
     "<>jJ\224\231vVcC\207\200zZsSbB.:,;",
     "AKEM\230LUYTNRIDSO.B\232\236ZG\200H,\246VC\231PFJ?':!-QWX;"
     "1483759206+/(%)&_\"*=^$<>",
     857},
    // 21: Czech. It and the next three are code page 852 bytes. The Czech
    // and Slovak digit keys type letters unshifted and digits with Shift; a
    // letter typed only through a dead key (ď, ó) has no key of its own.
    {"cz", "Czech",
     "; +1\3302\3473\2374\3755\2476\3547\2408\2419\2020=%  "
     "  qQwWeErRtTzZuUiIoOpP\243/)("
     "  aAsSdDfFgGhHjJkKlL\205\"\365! '"
     "\\|yYxXcCvVbBnNmM,?.:-_",
     "FJDKSLA\336EONTIVR.PMU\326\265CY,Z\267HB\220\355\254\374\346\246G\351?-XWQ:\"!1483759206()';/+=%_\365", 852},
    // 22: Slovak
    {"sk", "Slovak",
     "; +1\2262\3473\2374\2345\2476\3547\2408\2419\2020=%  "
     "  qQwWeErRtTzZuUiIoOpP\243/\204("
     "  aAsSdDfFgGhHjJkKlL\223\"\365!\345)"
     "\\|yYxXcCvVbBnNmM,?.:-_",
     "FJDKSLA\342OENVTIR.MPU\265\326CY,ZHB\220\246\346\254\355\225\233\216\325\351G?-XWQ:\"!1483759206();/+=%_", 852},
    // 23: Hungarian
    {"hu", "Hungarian",
     "0\3651'2\"3+4!5%6/7=8(9)\224\231\201\232\242\340"
     "  qQwWeErRtTzZuUiIoOpP\213\212\243\351"
     "  aAsSdDfFgGhHjJkKlL\202\220\240\265\373\353"
     "\241\326yYxXcCvVbBnNmM,?.:-_",
     "FJDKSLA\220ETNORIZ.MG\265YVBH,\340\231UPC\326\232\212\351\353?-XWQ:1483759206\"!()'/+=%_\365", 852},
    // 24: Croatian and Slovenian
    {"hr", "Croatian and Slovenian",
     "`~1!2\"3#4$5%6&7/8(9)0='?+*"
     "  qQwWeErRtTzZuUiIoOpP\347\346\320\321"
     "  aAsSdDfFgGhHjJkKlL\237\254\206\217\247\246"
     "<>yYxXcCvVbBnNmM,;.:-_",
     "FJDKSLA\254IOENRTU.VMPZGBC,\346\246H\217\321-?:YXWQ!\"';1483759206()/=+*%&#$<>_~", 852},
    // 25: Russian, in code page 866. The digit row's Shift gives the No sign and
    // ; : ? where the U.S. keys have # $ ^ &; the slash is on two keys (Shift
    // and the key left of Enter, and the key left of Z), one key of the order.
    {"ru", "Russian",
     "\361\3601!2\"3\3744;5%6:7?8*9(0)-_=+"
     "  \251\211\346\226\343\223\252\212\245\205\255\215" "\243\203\350\230\351\231\247\207\345\225\352\232"
     "  \344\224\353\233\242\202\240\200\257\217\340\220" "\256\216\253\213\244\204\246\206\355\235\\/"
     "/|\357\237\347\227\341\221\254\214\250\210\342\222" "\354\234\241\201\356\236.,",
     "\200\216\202\213\233\204\224\206" "\205\215\222\210\220\221\212."
     "\217\214\223,\237\203\207\201" "\234\227\211\225\230\236\226\235"
     "\231\232\360?!-:;" "\"()14837"
     "59206\374%/" "*_=+\\|",
     866},
    // 26: Ukrainian, in code page 1125: the Russian keyboard's letters, with the
    // Ukrainian i, yi and ye where Russian has yeru, the hard sign and e, and
    // the ghe with upturn left of Enter. The key left of 1 types the
    // apostrophe; its Shift (the modifier letter apostrophe) is outside the
    // page.
    {"ua", "Ukrainian",
     "' 1!2\"3\3744;5%6:7?8*9(0)-_=+"
     "  \251\211\346\226\343\223\252\212\245\205\255\215" "\243\203\350\230\351\231\247\207\345\225\371\370"
     "  \344\224\367\366\242\202\240\200\257\217\340\220" "\256\216\253\213\244\204\246\206\365\364\363\362"
     "/|\357\237\347\227\341\221\254\214\250\210\342\222" "\354\234\241\201\356\236.,",
     "\200\216\202\213\366\204\224\206" "\215\210\222\205\220\221\212."
     "\214\217\223\237\207\201\203," "\234\227\211\225\230\231\226\236"
     "\364\370\362'?!-:" ";\"()1483"
     "759206\374%" "*_=+/|",
     1125},
    // 27: Greek, in code page 737. The key right of L is the dead tonos and
    // dialytika (no key; the accented vowels the page has are typed through
    // it), so the home row teaches seven keys and the eighth is the iota.
    // The final sigma is the W key's own; Shift on it types the capital sigma
    // of the S key. The grave, the tilde and the bar are left out, and the
    // guillemets left of Z are outside the page.
    {"gr", "Greek",
     "`~1!2@3#4$5%6^7&8*9(0)-_=+"
     "  ;:\252\221\234\204\250\220\253\222\254\223" "\237\207\240\210\246\216\247\217[{]}"
     "  \230\200\251\221\233\203\255\224\232\202\236\206" "\245\215\241\211\242\212  '\"\\|"
     "  \235\205\256\225\257\226\340\227\231\201\244\214" "\243\213,<.>/?",
     "\224\215\203\211\221\212\200\210" "\216\204\222\214\252\206\220\223"
     "\217\213\202.,\227\225\207" "\201\205\226;:!-'"
     "14837592" "06\"()?/%"
     "$#&_*=@+" "^<>[]{}\\",
     737},
};

}  // namespace

bool LayoutExists(int number) { return number >= 0 && number < kLayoutCount && !kLayouts[number].Name.empty(); }

const Layout& LayoutOf(int number) { return kLayouts[LayoutExists(number) ? number : 0]; }

int LastLayoutNumber() {
  int last = 0;
  for (int n = 0; n < kLayoutCount; ++n)
    if (LayoutExists(n)) last = n;
  return last;
}

int LayoutNumberOf(std::string_view name) {
  for (int n = 0; n < kLayoutCount; ++n)
    if (LayoutExists(n) && kLayouts[n].Name == name) return n;
  return -1;
}

char UpperOf(char ch) {
  const auto code = static_cast<unsigned char>(ch);
  return static_cast<char>(Keys.CodePage ? Keys.Upper[code] : platform::DefaultCodePage().Upper[code]);
}

char LowerOf(char ch) {
  const auto code = static_cast<unsigned char>(ch);
  return static_cast<char>(Keys.CodePage ? Keys.Lower[code] : platform::DefaultCodePage().Lower[code]);
}

namespace {

// The case pairs of the layout: its page's, but where a key of the grid
// holds a small letter and a capital that the page's general rule does not
// pair, the key's pair (Turkish: i with İ, and I with ı). A capital two keys
// share (Greek Σ over σ and ς) keeps the page's small letter.
void BuildCasePairs(const platform::CodePage& page, std::string_view grid) {
  auto& k = Keys;
  std::copy_n(page.Upper, 256, k.Upper);
  std::copy_n(page.Lower, 256, k.Lower);
  const auto kind = [&](unsigned char c) { return page.LetterKind[c]; };
  // The small letter each key's capital sits over, by capital.
  int smallUnder[256];
  std::fill(std::begin(smallUnder), std::end(smallUnder), -1);
  for (size_t at = 0; at + 1 < grid.size(); at += 2) {
    const auto small = static_cast<unsigned char>(grid[at]), capital = static_cast<unsigned char>(grid[at + 1]);
    if (kind(small) != platform::CodePage::kSmall || kind(capital) != platform::CodePage::kCapital) continue;
    if (page.Upper[small] != capital) k.Upper[small] = capital;
    smallUnder[capital] = small;
  }
  for (int capital = 0; capital < 256; ++capital) {
    const int small = smallUnder[capital];
    if (small < 0) continue;
    const unsigned char general = page.Lower[capital];
    // The page's small letter is on a key of its own under another capital
    // (Turkish i under İ), or the page has none: this key's is the one.
    const bool generalElsewhere = general != capital && k.Upper[general] != capital;
    if (general == capital || generalElsewhere) k.Lower[capital] = static_cast<uint8_t>(small);
  }
  // A small letter whose Shift types the capital of another key's small
  // letter (Greek's final sigma, whose Σ is the S key's) has no capital of
  // its own: its key is labelled with it and taught as it.
  for (size_t at = 0; at + 1 < grid.size(); at += 2) {
    const auto small = static_cast<unsigned char>(grid[at]), capital = static_cast<unsigned char>(grid[at + 1]);
    if (kind(small) != platform::CodePage::kSmall || kind(capital) != platform::CodePage::kCapital) continue;
    const unsigned char own = k.Lower[capital];
    if (own != small && own != capital && k.Upper[own] == capital) k.Upper[small] = small;
  }
}

}  // namespace

void BuildKeyTable(int layoutNumber) {
  auto& k = Keys;
  const Layout& layout = LayoutOf(layoutNumber);
  k.LayoutChars = std::string(layout.LayoutChars);
  k.CodePage = layout.CodePage;
  BuildCasePairs(platform::CodePageOf(layout.CodePage), k.LayoutChars);
  const std::string_view LearningOrder = layout.LearningOrder;
  for (auto& v : k.KeyIndexOf) v = -1;
  k.KeyCount = static_cast<int16_t>(LearningOrder.size());
  for (int i = 1; i <= k.KeyCount; ++i) {
    const char ch = LearningOrder[static_cast<size_t>(i - 1)];
    // A letter of the order is its capital; a grid may hold only the small
    // one (the French é key carries 2 on Shift). A capital that two keys
    // type with Shift (Greek's sigma, over the final and the plain small
    // one) is the key of its own small letter.
    size_t found = std::string::npos;
    if (const char small = LowerOf(ch); small != ch)
      for (size_t at = 0; at + 1 < k.LayoutChars.size() && found == std::string::npos; at += 2)
        if (k.LayoutChars[at] == small && k.LayoutChars[at + 1] == ch) found = at + 1;
    if (found == std::string::npos) found = k.LayoutChars.find(ch);
    if (found == std::string::npos) found = k.LayoutChars.find(LowerOf(ch));
    const int p = static_cast<int>(found) + 1;
    const int q = (p - 1) / 2, r = q / 13, c = q % 13;
    k.KeyChars[i] = std::string(1, ch);
    k.KeyRow[i] = static_cast<int16_t>(21 + r);
    k.KeyCol[i] = static_cast<int16_t>(14 + 4 * c + r);
    k.KeyIndexOf[static_cast<unsigned char>(ch)] = static_cast<int16_t>(i);
    k.KeyIndexOf[static_cast<unsigned char>(LowerOf(ch))] = static_cast<int16_t>(i);
  }
}

const platform::CodePage& CodePageInPlay() { return platform::CodePageOf(Keys.CodePage); }

std::string KeyText(int i) {
  if (i < 1 || i > Keys.KeyCount) return "";
  return Keys.KeyChars[i];
}

int KeyIndexOfCode(int code) {
  if (code < 0 || code > 255) return -1;
  return Keys.KeyIndexOf[code];
}

int MaxStartKeyCount() { return Keys.KeyCount + Keys.KeyCount % 2; }

char CellChar(int r, int c) {
  const size_t p = static_cast<size_t>(26 * r + 2 * c);
  if (r < 0 || r > 3 || c < 0 || c > 12 || p >= Keys.LayoutChars.size()) return ' ';
  return UpperOf(Keys.LayoutChars[p]);
}

}  // namespace ff::keyboard
