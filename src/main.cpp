// The entry point: the real machine (terminal, clocks, audio device) and one
// run of the program on it.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "keyboard/key_table.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/deferred_sink.h"
#include "platform/data_dir.h"
#include "platform/terminal/terminal_platform.h"
#include "platform/window/window_platform.h"
#include "records/data_files.h"
#include "records/history.h"
#include "shell/program.h"
#include "shell/progress_report.h"
#include "state/globals.h"

namespace {

#ifndef FF_VERSION
#define FF_VERSION "1.2"
#endif

constexpr const char* kUsage =
    "usage: fingerfall [--window [--mono]] [--layout LAYOUT] | --progress [--all] [--layout LAYOUT] | --help | --version\n";

// What a player needs before the screen is taken over; the game itself has no
// other settings, so this is all a command line can ask. The installed
// paragraph file goes between the two parts.
constexpr const char* kHelpTop =
    "Fingerfall Touch-Typing: a touch-typing tutor built as an arcade game.\n"
    "Bombs fall down the columns of an on-screen keyboard; type each bomb's\n"
    "character before it lands. Every level adds two keys, every fourth level\n"
    "is a bonus round of paragraph typing.\n"
    "\n"
    "usage: fingerfall             play (needs a terminal of at least 80x25)\n"
    "       fingerfall --window    play in a window of its own (the way it starts\n"
    "                              from the desktop's menu)\n"
    "       fingerfall --window --mono\n"
    "                              the same in monochrome colours\n"
    "       fingerfall --help      show this text\n"
    "       fingerfall --version   show the version\n"
    "       fingerfall --progress  print your progress over the games and exit:\n"
    "                              the time played each day, every race, each\n"
    "                              key's response and accuracy on the keyboard,\n"
    "                              the keys to practise next; --progress --all\n"
    "                              lists every key and race too, and\n"
    "                              --progress --layout L shows layout L's\n"
    "       fingerfall --layout L  play on keyboard layout L; later runs keep it:\n";
// The layouts, as the key table names them, go between these two.
constexpr const char* kHelpKeys =
    "\n"
    "Keys:\n"
    "  Esc                  pause the game; any key resumes\n"
    "  Ctrl-S or Alt-S      sound on or off\n"
    "  M (typed at start)   monochrome colours\n"
    "  Space (typed ahead)  skip the title screen; it must follow a first key,\n"
    "                       which the monochrome check takes (in the window,\n"
    "                       both are taken while the title shows)\n"
    "  Up, Down, Enter      choose in the menu\n"
    "\n"
    "Files, in the current directory:\n"
    "  FF-P0.TYP   the bonus-round paragraphs, read only; when the current\n"
    "              directory has none, the installed copy is read:\n"
    "              ";
constexpr const char* kHelpBottom =
    "\n"
    "  FF-C.TYP    the options (layout, skill, sound, starting level)\n"
    "  FF-H0.TYP   the hall of fame\n"
    "The last two are written when you leave through EXIT (or close the\n"
    "terminal or the window). Started from the desktop, the game keeps them in\n"
    "$XDG_DATA_HOME/fingerfall (else ~/.local/share/fingerfall) and reads the\n"
    "paragraph file there first.\n"
    "Beside them, fingerfall-history-us.tsv keeps a line for each game, added as\n"
    "its response chart appears (tab-separated text, for a spreadsheet).\n"
    "Each layout has its own paragraphs and hall of fame: FF-P0.TYP and\n"
    "FF-H0.TYP for us, FF-P1.TYP and FF-H1.TYP for dvorak, FF-P2.TYP and\n"
    "FF-H2.TYP for colemak, and so on in the order above to ";
// The last layout's files go between these two.
constexpr const char* kHelpEnd =
    " --progress reads the current directory's and\n"
    "the desktop's data folder's.\n"
    "\n"
    "Silent play: switch the sound off with Ctrl-S, or run with\n"
    "SDL_AUDIODRIVER=dummy.\n"
    "In tmux, add `set -sg escape-time 10` to ~/.tmux.conf: tmux otherwise\n"
    "holds a lone Esc for half a second.\n";

// The installed paragraph file this very executable falls back to, as the
// loader computes it.
std::string InstalledParagraphFile() {
  const std::string self = ff::records::RunningProgramPath();
  if (self.empty()) return "share/games/fingerfall/FF-P0.TYP beside the program's games/";
  return ff::records::ParagraphFilePaths("FF-P0.TYP", self).back();
}

// The help's list of the layouts, "us (U.S.), dvorak (Dvorak (ANSI)), ...
// or pt (Portuguese)", in lines under the usage's column.
std::string LayoutList() {
  const std::string indent(30, ' ');
  std::string text, line;
  const int last = ff::keyboard::LastLayoutNumber();
  for (int n = 0; n <= last; ++n) {
    if (!ff::keyboard::LayoutExists(n)) continue;
    const ff::keyboard::Layout& layout = ff::keyboard::LayoutOf(n);
    std::string item = std::string(n > 0 && n == last ? "or " : "") + std::string(layout.Name) + " (" +
                       std::string(layout.Title) + ")" + (n < last ? "," : "");
    if (!line.empty() && indent.size() + line.size() + 1 + item.size() > 78) {
      text += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  return text + indent + line + "\n";
}

// "FF-P9.TYP and\nFF-H9.TYP for pt; ... fingerfall-history-pt.tsv.": the
// help's end of the files each layout has.
std::string LastLayoutFiles() {
  const int last = ff::keyboard::LastLayoutNumber();
  const std::string digits = std::to_string(last), name(ff::keyboard::LayoutOf(last).Name);
  return "FF-P" + digits + ".TYP and\nFF-H" + digits + ".TYP for " + name +
         "; each has its history, fingerfall-history-us.tsv to\n" + ff::records::HistoryFileName(last) + ".";
}

// "us, dvorak, ... and pt": the names --layout takes, in their numbers' order.
std::string LayoutNames() {
  std::string names;
  const int last = ff::keyboard::LastLayoutNumber();
  for (int n = 0; n <= last; ++n) {
    if (!ff::keyboard::LayoutExists(n)) continue;
    if (n > 0) names += n < last ? ", " : " and ";
    names += ff::keyboard::LayoutOf(n).Name;
  }
  return names;
}

// Takes `--layout NAME` (or `--layout=NAME`) out of the arguments, leaving
// the others for the checks below. False, with the reason on stderr, for a
// layout that does not exist or a missing name.
bool TakeLayoutOption(int& argc, char** argv, std::optional<int16_t>& layout) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const char* name = nullptr;
    if (std::strcmp(argv[i], "--layout") == 0) {
      if (i + 1 == argc) {
        std::fprintf(stderr, "fingerfall: --layout needs a name: %s\n", LayoutNames().c_str());
        return false;
      }
      name = argv[++i];
    } else if (std::strncmp(argv[i], "--layout=", 9) == 0) {
      name = argv[i] + 9;
    } else {
      argv[kept++] = argv[i];
      continue;
    }
    const int number = ff::keyboard::LayoutNumberOf(name);
    if (number < 0) {
      std::fprintf(stderr, "fingerfall: unknown layout \"%s\": the layouts are %s\n", name, LayoutNames().c_str());
      return false;
    }
    layout = static_cast<int16_t>(number);
  }
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

// A game is in play from its first level to its game-over sequence: the
// span in which Esc pauses.
bool GameInPlay() { return ff::G.PauseAllowed != ff::FALSE; }

// Prints to stdout and reports a failed write (a closed or full stdout), so
// that `fingerfall --help >/dev/full` does not claim success.
int PrintAndExit(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "fingerfall: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

// The game in a window. From the desktop there is no current directory the
// player chose, so the data files go to the player's data folder; and no
// terminal to read a last message on, so it is shown in a box (a start-up
// failure too, where a box can be shown).
// `mono`: M typed ahead, the monochrome start-up key.
int RunInWindow(bool from_desktop, std::optional<int16_t> layout, bool mono) {
  std::string error;
  if (from_desktop && !ff::platform::EnterUserDataDir(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    ff::platform::WindowPlatform::ShowStartUpError(error);
    return 1;
  }
  ff::platform::DeferredAudioSink* audio = nullptr;
  auto window = ff::platform::WindowPlatform::Open(
      [&audio] {
        auto deferred = std::make_unique<ff::platform::DeferredAudioSink>(ff::platform::OpenAudioDevice);
        audio = deferred.get();
        return deferred;
      },
      error);
  if (!window) {
    std::fprintf(stderr, "%s\n", error.c_str());
    if (from_desktop) ff::platform::WindowPlatform::ShowStartUpError(error);
    return 1;
  }
  if (mono) window->TypeAhead("M");
  // A game being played pauses when the window loses the focus, as Esc
  // pauses it, and keeps its time of day behind by the time it was hidden.
  window->SetPauseGate(GameInPlay);
  ff::shell::ProgramResult result;
  try {
    ff::console::Attach(window.get());
    result = ff::shell::RunProgram(*window, layout);
  } catch (const std::exception& e) {
    result = {1, std::string("fingerfall: ") + e.what()};
  }
  // Closing the window is an ordinary way out: both files were saved.
  if (window->Closed() && result.status == 128 + SIGHUP) result.status = result.message.empty() ? 0 : 1;
  if (audio) audio->WaitUntilOpen();
  // A lost display or a destroyed window is the desktop's hang-up: saved as
  // on one, status 129, and said where a terminal or the session's log may
  // show it.
  if (window->Broken()) std::fprintf(stderr, "%s\n", window->BrokenMessage().c_str());
  if (!result.message.empty()) {
    std::fprintf(stderr, "%s\n", result.message.c_str());
    if (from_desktop) window->ShowMessage(result.message);
  }
  return result.status;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<int16_t> layout;
  if (!TakeLayoutOption(argc, argv, layout)) return 2;
  // Answered before the terminal is looked at, so that they work from a pipe
  // and never change the terminal's modes.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return PrintAndExit("fingerfall Version " FF_VERSION "\n");
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
    return PrintAndExit(std::string(kHelpTop) + LayoutList() + kHelpKeys + InstalledParagraphFile() + kHelpBottom +
                        LastLayoutFiles() + kHelpEnd);
  if (argc >= 2 && std::strcmp(argv[1], "--progress") == 0 &&
      (argc == 2 || (argc == 3 && std::strcmp(argv[2], "--all") == 0)))
    return ff::shell::ShowProgress(layout, argc == 3);
  // The desktop menu's "Play in monochrome": in a window, M cannot be typed
  // ahead of the game as on a command line, so the window types it.
  const bool mono = argc == 3 && std::strcmp(argv[2], "--mono") == 0;
  bool window = argc == 2 + mono && std::strcmp(argv[1], "--window") == 0;
  if (argc > 1 && !window) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Started from the desktop's menu: no terminal at all, but a display.
  const bool no_terminal = !isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO);
  if (no_terminal && ff::platform::WindowPlatform::DisplayAvailable()) window = true;
  if (window) return RunInWindow(no_terminal, layout, mono);
  std::string error;
  // Asked before anything is opened, so that a run that cannot start leaves
  // no trace and does not wait for the audio device.
  if (!ff::platform::TerminalPlatform::CheckTerminal(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The audio device (and SDL with it) is opened when the game first has a
  // note to play, on a thread of its own, and released when it falls quiet.
  auto deferred = std::make_unique<ff::platform::DeferredAudioSink>(ff::platform::OpenAudioDevice);
  ff::platform::DeferredAudioSink* audio = deferred.get();
  auto term = ff::platform::TerminalPlatform::Open(std::move(deferred), error);
  if (!term) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Within a game the time of day stays behind by the time it was held.
  term->SetGameGate(GameInPlay);
  ff::shell::ProgramResult result;
  try {
    ff::console::Attach(term.get());
    result = ff::shell::RunProgram(*term, layout);
  } catch (const std::exception& e) {
    result = {1, std::string("fingerfall: ") + e.what()};
  }
  term->Restore();
  audio->WaitUntilOpen();  // the device's thread has given stderr back
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.status;
}
