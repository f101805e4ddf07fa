// Taking a finished game into the hall of fame: deciding whether its score or
// its best speed earns a place, making room for the new entries, and letting
// the player type a name into both rows at once.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "records/data_files.h"

namespace ff::records {

inline constexpr int kNameLength = 16;

// Where a name being typed is shown: character k stands at baseCol + k.
struct NamePlace {
  int16_t row = 0;
  int16_t baseCol = 0;
};

// The state of one name entry; it means something only while a name is typed.
struct HallEntryState {
  Flag MadeScores = 0;
  Flag MadeWpms = 0;
  int16_t ScorePlace = 0;  // 1-8
  int16_t WpmPlace = 0;    // 1-8
  NamePlace Places[3];     // places 1 and 2
  std::string TypedName;   // kNameLength characters
  int16_t NameCursor = 0;  // 1-16
  int16_t CursorFg = 0;
  int16_t CursorBg = 0;
  bool Open = false;       // from the entries' taking to the name's Enter
};

// Takes G.Score and G.BestWpm into the lists when they qualify and reads the
// player's name; shows the tables either way. Returns once ENTER ends the name.
void EnterHallOfFame();
// The first half of EnterHallOfFame alone: the qualifying score and speed
// taken into the lists with an empty name (saved as 16 blanks). For a run
// that ends before the name entry opens, so that the save keeps them.
void TakeIntoLists();
// After a merge of the lists with another game's save has moved this run's
// entries: the places of the entry being named are where its entries (the
// ones marked Naming) now stand; one the merge dropped is named no more.
void FollowNamedEntry();

// The place a new score (speed) earns, or 0 when it earns none: it must be
// above 0 and reach the eighth entry, and it goes above the entries it
// equals (so an equal eighth entry is pushed out).
int16_t ScorePlaceFor(float points);
int16_t WpmPlaceFor(float speed);
// The entry put at `place` (1-8), those from there down moving one place
// down; the old eighth is lost.
void InsertScore(int place, const ScoreEntry& entry);
void InsertWpm(int place, const WpmEntry& entry);

}  // namespace ff::records

namespace ff {
inline records::HallEntryState HallEntry;
}  // namespace ff
