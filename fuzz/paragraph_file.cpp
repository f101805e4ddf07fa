// The paragraph file (FF-P0.TYP) is a text the player may have edited, or
// replaced by anything at all: the item reader must take any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "records/data_files.h"

using ff::records::kMaxItemLength;
using ff::records::kParagraphItems;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> items = ff::records::ReadParagraphItems(text);
  FF_CHECK(items.size() <= kParagraphItems);
  for (const auto& item : items) {
    FF_CHECK(item.size() <= kMaxItemLength);
    // Leading blanks are never part of an item.
    FF_CHECK(item.empty() || item[0] != ' ' || text.find('"') != std::string_view::npos);
  }

  // Reading stops after a given number of items without reading any of them
  // differently: a shorter read is a prefix of the full one.
  const size_t few = size == 0 ? 0 : data[0] % 12;
  const std::vector<std::string> first = ff::records::ReadParagraphItems(text, few);
  FF_CHECK(first.size() == std::min(few, items.size()));
  for (size_t k = 0; k < first.size(); ++k) FF_CHECK(first[k] == items[k]);

  // Read in two pieces, cut anywhere, the items are the same: a file is
  // read a piece at a time.
  ff::records::ParagraphItemReader pieces;
  const size_t cut = size < 2 ? 0 : (data[1] * size) / 256;
  pieces.Feed(text.substr(0, cut));
  pieces.Feed(text.substr(cut));
  FF_CHECK(pieces.Finish() == items);

  // The table the bonus round reads holds the items in order, group by
  // group, and nothing else.
  ff::records::FillParagraphLines(text);
  for (size_t k = 0; k < kParagraphItems; ++k) {
    const std::string& line = ff::Rec.ParagraphLines[1 + k / 10][1 + k % 10];
    FF_CHECK(line == (k < items.size() ? items[k] : std::string()));
  }
  return 0;
}
