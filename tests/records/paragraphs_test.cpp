// The paragraph file: its item reader, and the real file the game ships.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "keyboard/key_table.h"
#include "platform/code_page.h"
#include "records/data_files.h"
#include "temp_dir.h"

using namespace records_test;
using ff::Rec;
using namespace ff::records;

namespace {

using Items = std::vector<std::string>;

struct SplitCase {
  const char* what;
  std::string text;
  Items items;
};

const std::vector<SplitCase>& SplitCases() {
  using namespace std::string_literals;
  static const std::vector<SplitCase> cases = {
      {"a comma splits; the blank after it is dropped", "one, two\r\nthree\r\n", {"one", "two", "three"}},
      {"quotes keep the commas", "\"one, two\"\r\nthree\r\n", {"one, two", "three"}},
      {"CR LF, lone LF and lone CR end lines", "a\r\nb\nc\rd\n", {"a", "b", "c", "d"}},
      {"no final line end", "a\r\nlast", {"a", "last"}},
      {"an empty line is an empty item", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"a line of blanks is an empty item", "a\n   \nb", {"a", "", "b"}},
      {"leading blanks are skipped, trailing ones kept", "   lead \r\n", {"lead "}},
      {"the rest of the line after a closing quote is skipped", "\"in\" out, next\r\n\"x\"y\r\nz", {"in", "next", "x", "z"}},
      {"blanks before an opening quote", "  \"q, r\"\r\n", {"q, r"}},
      {"a quote inside an item is a character", "say \"hi\" now\r\n", {"say \"hi\" now"}},
      {"a quoted item may span lines", "\"two\r\nlines\"\r\nz", {"two\r\nlines", "z"}},
      {"an unclosed quote runs to the end of the file", "\"never, closed\r\nb, c", {"never, closed\r\nb, c"}},
      {"an empty quoted item", "\"\"\r\nz", {"", "z"}},
      {"a comma before the line end leaves an empty item", "a,\r\nb", {"a", "", "b"}},
      {"a comma at the very end starts no item", "a,", {"a"}},
      {"NUL bytes are characters", "x\0y,z\0\r\n"s, {"x\0y"s, "z\0"s}},
      {"an empty file has no items", "", {}},
      {"a trailing lone CR ends the last item", "a\rb\r", {"a", "b"}},
      {"an overlong item's rest is dropped to its end", std::string(300, 'a') + "\r\nb", {std::string(255, 'a'), "b"}},
  };
  return cases;
}

TEST(ParagraphItems, SplitAsTheReaderSplits) {
  for (const auto& c : SplitCases()) EXPECT_EQ(ReadParagraphItems(c.text), c.items) << c.what;
}

// A file is read a piece at a time: wherever a piece ends (inside a CR LF,
// a quote, blanks or an overlong item), the items are those of the whole.
TEST(ParagraphItems, ReadInPiecesAsInOne) {
  for (const auto& c : SplitCases()) {
    for (size_t cut = 0; cut <= c.text.size(); ++cut) {
      ParagraphItemReader reader;
      reader.Feed(std::string_view(c.text).substr(0, cut));
      reader.Feed(std::string_view(c.text).substr(cut));
      EXPECT_EQ(reader.Finish(), c.items) << c.what << ", cut at " << cut;
    }
    ParagraphItemReader bytewise;
    for (char ch : c.text) bytewise.Feed(std::string_view(&ch, 1));
    EXPECT_EQ(bytewise.Finish(), c.items) << c.what << ", a byte at a time";
  }
  // Once the items asked for are whole, the reader says it needs no more.
  ParagraphItemReader two(2);
  EXPECT_TRUE(two.Feed("a,"));
  EXPECT_FALSE(two.Feed("b,c"));
  EXPECT_EQ(two.Finish(), (Items{"a", "b"}));
}

TEST(ParagraphItems, KeepAtMost255CharactersAndDropTheRest) {
  const std::string long_run(300, 'a');
  // The 45 characters over the limit are read and thrown away, and the comma after them still ends
  // the item, so "b" comes out whole.
  EXPECT_EQ(ReadParagraphItems(long_run + ",b\r\nc"), (Items{std::string(255, 'a'), "b", "c"}));
  // In quotes the rest runs to the closing quote, commas and all.
  const std::string quoted = std::string(254, 'q') + ", and more, and more";
  // The quoted text has 274 characters and its 255th is the first comma, which is kept as an
  // ordinary character. The closing quote is still found beyond the cut, so " tail" is skipped and
  // "z" is the next item.
  EXPECT_EQ(ReadParagraphItems("\"" + quoted + "\" tail\r\nz"), (Items{quoted.substr(0, 255), "z"}));
  EXPECT_EQ(ReadParagraphItems("\"" + long_run), (Items{std::string(255, 'a')}));
}

TEST(ParagraphItems, StopAtTheAskedNumber) {
  std::string text;
  for (int k = 1; k <= 100; ++k) text += "line " + std::to_string(k) + "\r\n";
  const Items items = ReadParagraphItems(text, 80);
  ASSERT_EQ(items.size(), 80u);
  EXPECT_EQ(items.back(), "line 80");
}

class ParagraphFile : public InTempDir {};

// Items go in file order into 8 groups of 10 lines, both counted from 1: item k lands in group (k
// - 1) / 10 + 1, line (k - 1) % 10 + 1, so item 11 is [2][1].
TEST_F(ParagraphFile, FillsTheGroupsInOrderAndLeavesTheRestEmpty) {
  // Rec is global and outlives a load, so lines the file does not reach must be blanked, or an
  // earlier file's text would stay in play.
  Rec.ParagraphLines[3][1] = "left over from before";
  std::string text;
  for (int k = 1; k <= 12; ++k) text += "item " + std::to_string(k) + "\r\n";
  WriteFile("FF-P0.TYP", text);
  Rec.LayoutDigit = "0";
  ASSERT_TRUE(LoadParagraphs());
  EXPECT_EQ(Rec.ParagraphLines[1][1], "item 1");
  EXPECT_EQ(Rec.ParagraphLines[1][10], "item 10");
  EXPECT_EQ(Rec.ParagraphLines[2][1], "item 11");
  EXPECT_EQ(Rec.ParagraphLines[2][2], "item 12");
  EXPECT_EQ(Rec.ParagraphLines[2][3], "");
  EXPECT_EQ(Rec.ParagraphLines[3][1], "");
}

TEST_F(ParagraphFile, MoreThanEightyItemsFillEveryLineAndNoMore) {
  std::string text;
  for (int k = 1; k <= 95; ++k) text += "item " + std::to_string(k) + ",";
  // Filling works on text alone, so no file is needed here. Item 80 takes the last place, [8][10],
  // and the fifteen after it must be dropped rather than written past the end.
  FillParagraphLines(text);
  EXPECT_EQ(Rec.ParagraphLines[1][1], "item 1");
  EXPECT_EQ(Rec.ParagraphLines[8][10], "item 80");
}

TEST_F(ParagraphFile, AMissingFileFailsTheLoad) {
  Rec.LayoutDigit = "0";
  EXPECT_FALSE(LoadParagraphs());
  // A directory holds the name but cannot be read as a file, so finding the name is not enough for
  // the load to succeed.
  std::filesystem::create_directory("FF-P0.TYP");
  EXPECT_FALSE(LoadParagraphs());
}

// Unlike a missing file, an empty one loads successfully; the stale text sits in the very last
// line to show that the blanking reaches the end.
TEST_F(ParagraphFile, AnEmptyFileGivesEightyEmptyLines) {
  WriteFile("FF-P0.TYP", "");
  Rec.LayoutDigit = "0";
  Rec.ParagraphLines[8][10] = "stale";
  ASSERT_TRUE(LoadParagraphs());
  for (int g = 1; g <= 8; ++g)
    for (int l = 1; l <= 10; ++l) EXPECT_EQ(Rec.ParagraphLines[g][l], "");
}

// The bytes this process has read so far (read calls of every kind).
long long BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// A paragraph file of a gigabyte (its eighty items first, then whatever a
// broken copy or a mistaken name left there) loads as its first part alone
// does, and costs the start-up only the reading of that part: not the
// file, nor a buffer of it.
TEST_F(ParagraphFile, AHugeFileReadsAsItsFirstPart) {
  std::string first;
  for (int k = 1; k <= 85; ++k) first += "line " + std::to_string(k) + (k % 7 ? ", more\r\n" : "\n");
  WriteFile("first.TYP", first);
  WriteFile("FF-P0.TYP", first);
  // The rest as a hole: a gigabyte that takes no disk.
  ASSERT_EQ(::truncate("FF-P0.TYP", 1ll << 30), 0);
  ASSERT_TRUE(LoadParagraphsFrom({"first.TYP"}));
  const auto from_first = Rec.ParagraphLines;
  Rec = {};
  const long long before = BytesReadSoFar();
  ASSERT_TRUE(LoadParagraphsFrom({"FF-P0.TYP"}));
  const long long read = BytesReadSoFar() - before;
  for (int g = 1; g <= 8; ++g)
    for (int l = 1; l <= 10; ++l) EXPECT_EQ(Rec.ParagraphLines[g][l], from_first[g][l]) << g << "." << l;
  ASSERT_GE(before, 0) << "no /proc/self/io";
  EXPECT_LE(read, 64 * 1024) << "bytes read from the gigabyte file";
}

// Without FF_SOURCE_DIR the root is found by going up from this source file: tests/records, then
// tests, then the root. That relies on __FILE__ as the compiler was given it; a relative one
// resolves against the current directory.
std::string SourcePath(const std::string& relative) {
  if (const char* dir = std::getenv("FF_SOURCE_DIR")) return std::string(dir) + "/" + relative;
  return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / relative).string();
}

std::string ShippedFileName(int layout) { return "FF-P" + std::to_string(layout) + ".TYP"; }

// Lengths are counted in bytes. An empty list gives 0 instead of dividing by zero.
double AverageLength(const Items& lines) {
  size_t total = 0;
  for (const auto& line : lines) total += line.size();
  return lines.empty() ? 0.0 : static_cast<double>(total) / static_cast<double>(lines.size());
}

// The lines the game ships for each keyboard layout: eighty of them, each
// typable with the keys of that layout in play when its group is raced
// (a character counts where the key table puts it, so a letter goes in either
// case when its key has both, and a letter composed with a dead key counts
// as the letter it is built on), fitting the race's area, none empty (an
// empty line could never be passed), and about as long as the U.S. ones, so
// that no layout's race is easier than another's.
TEST_F(ParagraphFile, TheShippedFilesFitEveryGroupOfTheirLayout) {
  const double usAverage = AverageLength(ReadParagraphItems(ReadFile(SourcePath("data/FF-P0.TYP"))));
  ASSERT_GT(usAverage, 40.0);
  for (int layout = 0; layout < ff::keyboard::kLayoutCount; ++layout) {
    if (!ff::keyboard::LayoutExists(layout)) continue;
    const std::string name = ShippedFileName(layout);
    SCOPED_TRACE(name + " (" + std::string(ff::keyboard::LayoutOf(layout).Name) + ")");
    const std::string bytes = ReadFile(SourcePath("data/" + name));
    ASSERT_FALSE(bytes.empty()) << SourcePath("data/" + name);
    // PC line ends throughout, so that every editor and the reader agree.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
      }
    }
    const Items items = ReadParagraphItems(bytes, 1000);
    EXPECT_EQ(items.size(), 80u) << "items beyond the eightieth would be lost";
    EXPECT_NEAR(AverageLength(items), usAverage, 3.0);

    WriteFile(name, bytes);
    ff::records::ChooseLayout(static_cast<int16_t>(layout));
    ASSERT_TRUE(LoadParagraphs());
    ff::keyboard::BuildKeyTable(layout);
    for (int g = 1; g <= 8; ++g) {
      for (int l = 1; l <= 10; ++l) {
        const std::string& line = Rec.ParagraphLines[g][l];
        SCOPED_TRACE("group " + std::to_string(g) + " line " + std::to_string(l) + ": " + line);
        EXPECT_FALSE(line.empty());
        EXPECT_LE(line.size(), 55u);
        const ff::platform::CodePage& page = ff::platform::CodePageOf(ff::keyboard::LayoutOf(layout).CodePage);
        for (const char c : line) {
          const int code = static_cast<unsigned char>(c);
          if (code == ' ') continue;
          int key = ff::keyboard::KeyIndexOfCode(code);
          if (key < 1) key = ff::keyboard::KeyIndexOfCode(page.Base[code]);
          EXPECT_TRUE(key >= 1 && key <= 8 * g)
              << "code " << code << " is " << (key < 1 ? "on no key" : "key " + std::to_string(key));
        }
      }
    }
  }
  ff::keyboard::BuildKeyTable(0);
}

// Every layout's file goes to the page, which fetches the files it names
// before the game starts.
TEST(ParagraphFiles, ThePageFetchesEveryLayoutsFile) {
  const std::string script = ReadFile(SourcePath("src/platform/web/page/page.js"));
  const std::string page = ReadFile(SourcePath("src/platform/web/page/index.html"));
  for (int layout = 0; layout < ff::keyboard::kLayoutCount; ++layout) {
    if (!ff::keyboard::LayoutExists(layout)) continue;
    const std::string name = ShippedFileName(layout);
    EXPECT_NE(script.find("'" + name + "'"), std::string::npos) << name;
    EXPECT_NE(page.find("href=\"" + name + "\""), std::string::npos) << name;
  }
}

}  // namespace
