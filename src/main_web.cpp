// The entry point of the page, and the calls the page makes into the game
// while it sleeps.

#include <emscripten.h>
#include <sys/stat.h>

#include <exception>
#include <optional>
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
#include "shell/program.h"

namespace {

using ff::platform::WebPlatform;

WebPlatform* host = nullptr;

// Files the player loaded, waiting for the running program to end so that
// they can take the place of the ones the program saves as it ends.
std::optional<std::string> pendingOptions;
std::optional<std::string> pendingHall;
// The keyboard layout the next run is to play, chosen on the page (or by its
// `--layout NAME` arguments for the first run); none: the stored one.
std::optional<int16_t> pendingLayout;
std::string answer;            // the text the last call returns to the page
std::vector<uint8_t> scratch;  // where the page writes what it passes in

// The records are in memory once start-up has read the options (the name of
// the hall-of-fame file depends on them); the hall of fame follows at once,
// with no wait in between in which the page could call.
bool RecordsLoaded() { return !ff::Rec.LayoutDigit.empty(); }

// The names come from the options the program last read, which are those
// of the run the files were loaded into.
void ApplyPendingFiles() {
  if (pendingOptions) ff::platform::ReplaceFile(ff::records::OptionsFileName(), *pendingOptions);
  if (pendingHall) ff::platform::ReplaceFile(ff::records::HallFileName(), *pendingHall);
  pendingOptions.reset();
  pendingHall.reset();
}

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
  const ff::platform::KeyHandling handling = ff::platform::KeyFromEvent(event);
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
    answer = ff::records::SaveHallOfFame();
    const std::string options = ff::records::SaveOptions();
    if (answer.empty()) answer = options;
  }
  ff_js_store_files();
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

// A file the player wants to load, checked by the game's own reader: "" when
// it would be taken, or why it is refused. Changes nothing.
EMSCRIPTEN_KEEPALIVE const char* ff_web_check_file(const uint8_t* bytes, int size) {
  answer = ff::records::CheckDataFile(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size))).problem;
  return answer.c_str();
}

// Loads a file that passed the check: the running program ends (saving what
// it holds, as a signal would end it), the file then replaces the program's
// own, and the next run reads it. Returns "" or why the file is refused.
EMSCRIPTEN_KEEPALIVE const char* ff_web_load_file(const uint8_t* bytes, int size) {
  const std::string data(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  const ff::records::FileCheck check = ff::records::CheckDataFile(data);
  answer = check.problem;
  if (!check.problem.empty() || !host) return answer.c_str();
  if (check.kind == ff::records::DataFileKind::kOptions) pendingOptions = data;
  else pendingHall = data;
  host->RequestEnd();
  return answer.c_str();
}

// The layout being played (its number in the options, 0-9, which is its place
// in the page's chooser), or -1 before the options are read.
EMSCRIPTEN_KEEPALIVE int ff_web_layout() { return RecordsLoaded() ? ff::Rec.LayoutNumber : -1; }

// The page's choice of layout does what --layout does: the running program
// ends (saving what it holds, in the old layout's files), and the next run
// plays the chosen layout and keeps it in the options.
EMSCRIPTEN_KEEPALIVE void ff_web_choose_layout(int number) {
  if (number < 0 || number >= ff::keyboard::kLayoutCount || !host) return;
  if (RecordsLoaded() && ff::Rec.LayoutNumber == number && !pendingLayout) return;
  pendingLayout = static_cast<int16_t>(number);
  host->RequestEnd();
}

}  // extern "C"

int main(int argc, char** argv) {
  // Emscripten's file system starts with a umask that takes every
  // permission from a new file: the game could not read back a history (or
  // a hall of fame) it had created, and the next game's line would be lost.
  ::umask(022);
  static WebPlatform platform;
  host = &platform;
  const int asked = argc == 3 && std::string(argv[1]) == "--layout" ? ff::keyboard::LayoutNumberOf(argv[2]) : -1;
  if (argc > 1 && asked < 0) {
    std::string usage = "usage: the page takes no arguments but --layout ";
    for (int n = 0; n < ff::keyboard::kLayoutCount; ++n)
      usage += (n ? "|" : "") + std::string(ff::keyboard::LayoutOf(n).Name);
    ff_js_program_ended(2, usage.c_str());
    return 2;
  }
  if (asked >= 0) pendingLayout = static_cast<int16_t>(asked);
  for (;;) {
    ff::shell::ProgramResult result;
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
