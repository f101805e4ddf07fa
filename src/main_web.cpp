// The entry point of the page, and the calls the page makes into the game
// while it sleeps.

#include <emscripten.h>
#include <sys/stat.h>

#include <cctype>
#include <deque>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "console/console.h"
#include "keyboard/key_table.h"
#include "platform/file_store.h"
#include "platform/web/browser/page_calls.h"
#include "platform/web/browser/web_platform.h"
#include "platform/web/web_keys.h"
#include "records/data_files.h"
#include "records/file_check.h"
#include "records/history.h"
#include "records/hall_entry.h"
#include "shell/program.h"
#include "shell/progress_report.h"
#include "state/colors.h"
#include "state/globals.h"

namespace {

using ff::platform::WebPlatform;

WebPlatform* host = nullptr;

// Files the player loaded that the running program reads (the options, its
// own layout's hall of fame), by name, waiting for it to end so that they can
// take the place of the ones it saves as it ends.
std::map<std::string, std::string> pendingFiles;
// The files a load has just replaced: their bytes are the player's choice,
// not to be merged with what another tab stored before.
std::set<std::string> replacedFiles;
// The keyboard layout the next run is to play, chosen on the page (or by its
// `--layout NAME` arguments for the first run); none: the stored one.
std::optional<int16_t> pendingLayout;
// A save's store waits for another tab's: its entries are forgotten once
// the page has stored them (ff_web_stored).
bool forgetWhenStored = false;
std::string answer;            // the text the last call returns to the page
std::vector<uint8_t> scratch;  // where the page writes what it passes in

// The records are in memory once start-up has read the options (the name of
// the hall-of-fame file depends on them); the hall of fame follows at once,
// with no wait in between in which the page could call.
bool RecordsLoaded() { return !ff::Rec.LayoutDigit.empty(); }

// A game is being played (from its first level to its game-over sequence):
// what a restart would throw away, and what a pause can hold.
bool GameInProgress() { return RecordsLoaded() && ff::G.PauseAllowed != ff::FALSE; }

void ApplyPendingFiles() {
  for (const auto& [name, bytes] : pendingFiles) {
    ff::platform::ReplaceFile(name, bytes);
    replacedFiles.insert(name);
  }
  // Options loaded say which layout comes next.
  if (pendingFiles.count(ff::records::OptionsFileName())) pendingLayout.reset();
  pendingFiles.clear();
}

// The data file of the game a file name stands for: the options, or the
// hall of fame of the layout its digit names (FF-H1.TYP is Dvorak's, whatever
// layout is played). Upper or lower case, as a disk may have changed it.
struct NamedFile {
  std::string name;  // as the game spells it; "" when the name is none of its files
  ff::records::DataFileKind kind = ff::records::DataFileKind::kNone;
  int layout = -1;   // for a hall of fame
};
NamedFile FileNamed(std::string given) {
  for (char& c : given) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (given == ff::records::OptionsFileName()) return {given, ff::records::DataFileKind::kOptions, -1};
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n)
    if (ff::keyboard::LayoutExists(n) && given == ff::G.HallFileStem + std::to_string(n) + ff::G.DataFileExt)
      return {given, ff::records::DataFileKind::kHallOfFame, n};
  return {};
}

// A save of the page has put this run's entries into the stored hall of
// fame: a later save that merges with another tab's must not enter them a
// second time (the page saves whenever it is hidden, not only at EXIT).
void ForgetRunsEntries() {
  // The entry whose name is still being typed stays this run's: its later
  // saves put it, with the name typed by then, in place of the copy saved.
  const bool open = ff::HallEntry.Open;
  for (int r = 1; r <= 8; ++r) {
    if (!(open && ff::Rec.ScoreList[r].Naming)) ff::Rec.ScoreList[r].MadeThisRun = false;
    if (!(open && ff::Rec.WpmList[r].Naming)) ff::Rec.WpmList[r].MadeThisRun = false;
  }
}

// The page's calls on a history may name another layout than the one being
// played, whose key table they build: the game's own is put back after them.
struct KeysKept {
  KeysKept() = default;
  KeysKept(const KeysKept&) = delete;
  ff::keyboard::KeyTable saved = ff::Keys;
  ~KeysKept() { ff::Keys = saved; }
};

std::string_view Bytes(const uint8_t* bytes, int size) {
  return std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size > 0 ? size : 0));
}

// The name the waiting keys type into an entry that has taken none yet, as
// EnterHallOfFame takes them: a letter at the cursor, which moves on; Backspace
// and Left back, Right on, within the name; Enter ends it; any other control
// key or extended key does nothing.
std::string NameTypedAhead(const std::deque<std::string>& keys) {
  std::string name(ff::records::kNameLength, ' ');
  int cursor = 1;
  for (const std::string& k : keys) {
    if ((k == ff::G.KeyBackspace || k == ff::G.KeyLeft) && cursor > 1) {
      --cursor;
    } else if (k == ff::G.KeyRight && cursor < ff::records::kNameLength) {
      ++cursor;
    } else if (k == ff::G.KeyEnter) {
      break;
    } else if (!k.empty() && k >= std::string(" ")) {
      name[static_cast<size_t>(cursor - 1)] = k[0];
      if (cursor < ff::records::kNameLength) ++cursor;
    }
  }
  return name;
}

// A player types the name as soon as the game says it made the hall of fame,
// while the prompt is still being revealed: those letters wait in the
// type-ahead buffer until the entry opens and takes them. The entry's rows
// have an empty name until it takes its first letter (no file's name is
// empty: the file holds sixteen characters for each), and a save meanwhile
// (the tab hidden or closed, the run ended) would keep them blank: it gives
// them the name the waiting keys type, as a save keeps the letters the entry
// has already taken. Returns the names so given, for a save the run goes on
// from to make empty again: the entry takes those keys itself when it opens.
std::vector<std::string*> NameEntriesTypedAhead() {
  std::vector<std::string*> named;
  if (!RecordsLoaded() || !host || host->WaitingKeys().empty()) return named;
  const auto& e = ff::HallEntry;
  std::vector<std::string*> untyped;
  if (e.MadeScores != ff::FALSE && e.ScorePlace >= 1 && e.ScorePlace <= 8)
    untyped.push_back(&ff::Rec.ScoreList[e.ScorePlace].Name);
  if (e.MadeWpms != ff::FALSE && e.WpmPlace >= 1 && e.WpmPlace <= 8)
    untyped.push_back(&ff::Rec.WpmList[e.WpmPlace].Name);
  const std::string name = NameTypedAhead(host->WaitingKeys());
  for (std::string* entry : untyped) {
    if (!entry->empty()) continue;
    *entry = name;
    named.push_back(entry);
  }
  return named;
}

// The run's own save, as it ends (a file loaded, a layout chosen): the
// letters typed ahead of the entry are kept too.
void NameEntriesAtEnd() { NameEntriesTypedAhead(); }

}  // namespace

extern "C" {

// A keydown: returns bit 0 set when the page is to prevent the browser's own
// action, bit 1 when a key went into the type-ahead buffer.
EMSCRIPTEN_KEEPALIVE int ff_web_key(const char* key, const char* code, int modifiers) {
  ff::platform::BrowserKey event{key, code};
  event.ctrl = modifiers & 1;
  event.alt = modifiers & 2;
  event.shift = modifiers & 4;
  event.meta = modifiers & 8;
  event.altGraph = modifiers & 16;
  // The running layout's page, which the host is told of as the layout's
  // keys are set up.
  const ff::platform::KeyHandling handling =
      ff::platform::KeyFromEvent(event, host ? host->Page() : ff::platform::DefaultCodePage());
  int result = handling.preventDefault ? 1 : 0;
  if (host && !handling.value.empty()) {
    host->PushKey(handling.value);
    result |= 2;
  }
  return result;
}

EMSCRIPTEN_KEEPALIVE void ff_web_audio_started(int sampleRate, int buffer) {
  if (host) host->AudioStarted(sampleRate, buffer);
}

EMSCRIPTEN_KEEPALIVE const float* ff_web_render_audio(int count) { return host->RenderAudio(count); }

// The 80x25 cells shown now: 4000 bytes, character then attribute, row by row.
EMSCRIPTEN_KEEPALIVE const uint8_t* ff_web_cells() {
  return host ? reinterpret_cast<const uint8_t*>(&host->Shown().cells[0][0]) : nullptr;
}

EMSCRIPTEN_KEEPALIVE int ff_web_awaiting_key() { return host && host->AwaitingKey() ? 1 : 0; }

// Writes the records in memory to their files, as EXIT would (the page does it
// when it is hidden or closed and before a download), and hands the files to
// the browser's storage. Returns "" or why a file could not be written.
EMSCRIPTEN_KEEPALIVE const char* ff_web_save() {
  answer.clear();
  if (RecordsLoaded()) {
    const std::vector<std::string*> typedAhead = NameEntriesTypedAhead();
    const std::string lists = typedAhead.empty() ? "" : ff::records::EncodeHallOfFame();
    answer = ff::records::SaveHallOfFame();
    // The entry's rows untyped again, unless the save merged another tab's
    // entries into the lists (a row may then hold another entry).
    if (!typedAhead.empty() && ff::records::EncodeHallOfFame() == lists)
      for (std::string* name : typedAhead) name->clear();
    const std::string options = ff::records::SaveOptions();
    if (answer.empty()) answer = options;
  }
  // Stored at once, the run's entries are forgotten now; waiting for
  // another tab's save to end, once the page has stored them.
  if (ff_js_store_files() != 0) {
    if (answer.empty()) ForgetRunsEntries();
  } else {
    forgetWhenStored = forgetWhenStored || answer.empty();
  }
  return answer.c_str();
}

// The page has stored the files a save handed it after waiting for the
// other tabs': the run's entries saved then are in the storage.
EMSCRIPTEN_KEEPALIVE void ff_web_stored() {
  if (!forgetWhenStored) return;
  forgetWhenStored = false;
  if (RecordsLoaded()) ForgetRunsEntries();
}

// The page found that another tab stored the running layout's hall of fame
// after this one read it, and has put those bytes in its place: the save
// again, which merges this run's entries into them. "" or why it failed; a
// file a load has just replaced is left as loaded.
EMSCRIPTEN_KEEPALIVE const char* ff_web_merge_hall() {
  answer.clear();
  if (RecordsLoaded() && !replacedFiles.count(ff::records::HallFileName())) answer = ff::records::SaveHallOfFame();
  return answer.c_str();
}

// The names the two files have for the running program.
EMSCRIPTEN_KEEPALIVE const char* ff_web_file_name(int hall) {
  answer = hall ? ff::records::HallFileName() : ff::records::OptionsFileName();
  return answer.c_str();
}

// `size` bytes of memory for the page to write into; valid until the next call.
EMSCRIPTEN_KEEPALIVE uint8_t* ff_web_scratch(int size) {
  scratch.resize(static_cast<size_t>(size > 0 ? size : 1));
  return scratch.data();
}

// Before a file is read: "" when its name is that of a data file the page
// takes and its size that file's, or why it is refused. A file larger than
// any data file is refused here, never read.
EMSCRIPTEN_KEEPALIVE const char* ff_web_check_name(const char* name, double size) {
  const NamedFile file = FileNamed(name);
  answer.clear();
  if (file.kind == ff::records::DataFileKind::kNone) {
    answer = "Only the game's own files load: " + ff::records::OptionsFileName() + " (the options) and " +
             ff::G.HallFileStem + "0" + ff::G.DataFileExt + " to " + ff::G.HallFileStem +
             std::to_string(ff::keyboard::LastLayoutNumber()) + ff::G.DataFileExt +
             " (the halls of fame, one for each layout).";
    return answer.c_str();
  }
  const size_t want = file.kind == ff::records::DataFileKind::kOptions ? ff::records::kOptionsFileSize : ff::records::kHallFileSize;
  if (size != static_cast<double>(want))
    answer = std::string(file.kind == ff::records::DataFileKind::kOptions ? "An options" : "A hall-of-fame") +
             " file holds " + std::to_string(want) + " bytes; this one holds " +
             std::to_string(static_cast<long long>(size)) + ".";
  return answer.c_str();
}

// A history file's text (in the scratch memory), read as --progress reads
// it, against the running layout's keys: HistoryJson.
EMSCRIPTEN_KEEPALIVE const char* ff_web_read_history(const uint8_t* bytes, int size) {
  answer = ff::records::HistoryJson(Bytes(bytes, size));
  return answer.c_str();
}

// The report of fingerfall --progress --all for layout `layout`'s history
// (its text in the scratch memory), the one the terminal prints, as
// ProgressJson: `today` is the page's date (YYYY-MM-DD), `source` what the
// report calls the file.
EMSCRIPTEN_KEEPALIVE const char* ff_web_progress(int layout, const uint8_t* bytes, int size, const char* today,
                                                 const char* source) {
  const KeysKept kept;
  std::vector<ff::shell::HistoryFile> files;
  if (size >= 0) files.push_back({source, std::string(Bytes(bytes, size))});
  answer = ff::shell::ProgressJson(ff::shell::MakeProgress(layout, files, {true, today}));
  return answer.c_str();
}

// The layout a history file's name says (fingerfall-history-us.tsv: 0), or
// -1 when the name is not a history's. Upper or lower case, as a disk may
// have changed it.
EMSCRIPTEN_KEEPALIVE int ff_web_history_layout(const char* name) {
  std::string given = name;
  for (char& c : given) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n)
    if (ff::keyboard::LayoutExists(n) && given == ff::records::HistoryFileName(n)) return n;
  return -1;
}

// Before a history the player chose is read: "" when its name is a
// history's and its size one the game reads, or why it is refused.
EMSCRIPTEN_KEEPALIVE const char* ff_web_check_history(const char* name, double size) {
  answer.clear();
  if (ff_web_history_layout(name) < 0)
    answer = std::string("A history's name is fingerfall-history- and its layout's: ") +
             ff::records::HistoryFileName(0) + " to " + ff::records::HistoryFileName(ff::keyboard::LastLayoutNumber()) +
             ".";
  else if (size > static_cast<double>(ff::records::kHistoryFileLimit))
    answer = "It is larger than any history of the game (" + std::to_string(ff::records::kHistoryFileLimit >> 20) +
             " MB).";
  return answer.c_str();
}

// Layout `layout`'s stored history with another copy's games taken into
// it (MergeHistories; both texts in the scratch memory, one after the
// other): {"text": the history now, "added", "had", "damaged"}.
EMSCRIPTEN_KEEPALIVE const char* ff_web_merge_history(int layout, const uint8_t* kept, int keptSize,
                                                      const uint8_t* more, int moreSize) {
  const KeysKept keys;
  ff::keyboard::BuildKeyTable(layout);
  const ff::records::MergedHistory merged = ff::records::MergeHistories(Bytes(kept, keptSize), Bytes(more, moreSize));
  answer = "{\"text\":" + ff::records::JsonString(merged.Text) + ",\"added\":" + std::to_string(merged.Added) +
           ",\"had\":" + std::to_string(merged.Had) + ",\"damaged\":" + std::to_string(merged.Damaged) + "}";
  return answer.c_str();
}

// The layout whose hall of fame the file `name` is, or -1 for the options.
EMSCRIPTEN_KEEPALIVE int ff_web_file_layout(const char* name) { return FileNamed(name).layout; }

// A file that passed ff_web_check_name (its size is that of the file its name
// says), checked by the game's own reader: "" when it would be taken, or why
// it is refused. Changes nothing.
EMSCRIPTEN_KEEPALIVE const char* ff_web_check_file(const uint8_t* bytes, int size) {
  const ff::records::FileCheck check =
      ff::records::CheckDataFile(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)));
  answer = check.problem;
  return answer.c_str();
}

// Loads a file that passed both checks into the place its name says. One
// the running program reads (the options, its own layout's hall of fame)
// waits for it to end (saving what it holds, as a signal would end it) and
// then replaces the program's own: returns 1, the game starts again. Any
// other layout's hall of fame takes its place at once: returns 0.
EMSCRIPTEN_KEEPALIVE int ff_web_load_file(const char* given, const uint8_t* bytes, int size) {
  const NamedFile file = FileNamed(given);
  const std::string data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  if (!host || file.kind == ff::records::DataFileKind::kNone) return 0;
  const bool running = RecordsLoaded() && (file.kind == ff::records::DataFileKind::kOptions || file.name == ff::records::HallFileName());
  if (!running) {
    ff::platform::ReplaceFile(file.name, data);
    replacedFiles.insert(file.name);
    return 0;
  }
  pendingFiles[file.name] = data;
  host->RequestEnd();
  return 1;
}

// Whether a game is being played, which a restart would throw away.
EMSCRIPTEN_KEEPALIVE int ff_web_game_in_progress() { return GameInProgress() ? 1 : 0; }

// The page lost the focus (another tab or window, a click beside the game):
// a game being played pauses, as Esc pauses it.
EMSCRIPTEN_KEEPALIVE void ff_web_focus_lost() {
  if (host && GameInProgress()) host->RequestPause();
}

// Whether the game runs in monochrome (the first key of its run was M, as
// the page types it for its monochrome control), or -1 before it is set up.
EMSCRIPTEN_KEEPALIVE int ff_web_monochrome() { return RecordsLoaded() ? (ff::Scheme.DisplayKind == 0 ? 1 : 0) : -1; }

// Ends the running program for the page's monochrome control: the next run
// starts with the page's keys typed ahead.
EMSCRIPTEN_KEEPALIVE void ff_web_restart() {
  if (host) host->RequestEnd();
}

// The layout being played (its number in the options, 0-9, which is its place
// in the page's chooser), or -1 before the options are read.
EMSCRIPTEN_KEEPALIVE int ff_web_layout() { return RecordsLoaded() ? ff::Rec.LayoutNumber : -1; }

// The layouts, for the page's chooser: a line "number<TAB>name<TAB>title"
// for each, in their numbers' order.
EMSCRIPTEN_KEEPALIVE const char* ff_web_layouts() {
  answer.clear();
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n) {
    if (!ff::keyboard::LayoutExists(n)) continue;
    const ff::keyboard::Layout& layout = ff::keyboard::LayoutOf(n);
    answer += std::to_string(n) + "\t" + std::string(layout.Name) + "\t" + std::string(layout.Title) + "\n";
  }
  return answer.c_str();
}

// The page's choice of layout does what --layout does: the running program
// ends (saving what it holds, in the old layout's files), and the next run
// plays the chosen layout and keeps it in the options.
EMSCRIPTEN_KEEPALIVE void ff_web_choose_layout(int number) {
  if (!ff::keyboard::LayoutExists(number) || !host) return;
  if (RecordsLoaded() && ff::Rec.LayoutNumber == number && !pendingLayout) return;
  pendingLayout = static_cast<int16_t>(number);
  host->RequestEnd();
}

}  // extern "C"

// What the page's address may ask: `--layout NAME`, nothing else.
std::string Usage() {
  std::string names;
  for (int n = 0; n < ff::keyboard::kLayoutCount; ++n)
    if (ff::keyboard::LayoutExists(n)) names += (n ? "|" : "") + std::string(ff::keyboard::LayoutOf(n).Name);
  return "usage: the page takes no arguments but --layout " + names;
}

int main(int argc, char** argv) {
  // Emscripten's file system starts with a umask that takes every
  // permission from a new file: the game could not read back a history (or
  // a hall of fame) it had created, and the next game's line would be lost.
  ::umask(022);
  static WebPlatform platform;
  host = &platform;
  platform.SetPauseGate(GameInProgress);
  platform.SetSaveHook(NameEntriesAtEnd);
  const int asked = argc == 3 && std::string(argv[1]) == "--layout" ? ff::keyboard::LayoutNumberOf(argv[2]) : -1;
  if (argc > 1 && asked < 0) {
    ff_js_program_ended(2, Usage().c_str());
    return 2;
  }
  if (asked >= 0) pendingLayout = static_cast<int16_t>(asked);
  for (;;) {
    ff::shell::ProgramResult result;
    // The page's keys for the start of the run (M for its monochrome
    // control, a Space typed before the first screen) come first.
    const int ahead = ff_js_type_ahead();
    std::vector<std::string> first;
    // Start-up reads a key at once (M: monochrome) and another once the
    // screen is set up (Space: no title); keys typed ahead of a terminal
    // arrive after the first read, so a Space alone waits for the second.
    if (ahead & 1) first.push_back("M");
    else if (ahead & 2) first.push_back("");  // read as no key
    if (ahead & 2) first.push_back(" ");
    platform.TypeAhead(first);
    replacedFiles.clear();
    forgetWhenStored = false;
    try {
      ff::console::Attach(&platform);
      const std::optional<int16_t> layout = pendingLayout;
      pendingLayout.reset();
      result = ff::shell::RunProgram(platform, layout);
    } catch (const std::exception& e) {
      result = {1, std::string("fingerfall: ") + e.what()};
    }
    const bool restart = platform.PendingSignal() != 0;
    platform.ClearEndRequest();
    ApplyPendingFiles();
    ff_js_store_files();
    if (!restart) {
      ff_js_program_ended(result.status, result.message.c_str());
      platform.WaitUntilKey();
      // A file loaded while the game was over takes effect now.
      platform.ClearEndRequest();
      ApplyPendingFiles();
      ff_js_store_files();
    }
    ff_js_program_ended(-1, "");
  }
}
