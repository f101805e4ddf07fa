// Terminal input bytes to PC key values.
//
// A terminal sends keys as bytes: printable characters as UTF-8, control
// keys as control codes, and cursor and function keys as escape sequences
// that differ between xterm, VT220, rxvt and the Linux console. The game
// wants what the PC keyboard gave: one character, or code 0 followed by a
// scan code. This push parser turns one into the other. It owns no file
// descriptor and reads no clock: the caller passes every byte with the time
// it arrived, so that tests drive it byte by byte on a made-up clock.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/code_page.h"
#include "platform/platform.h"

namespace ff::platform {

class KeyDecoder {
 public:
  // A lone ESC is the Esc key once this much time has passed without a
  // following byte; a byte within that time makes it Alt + that key (or the
  // start of an escape sequence). Terminals send a whole sequence in one
  // write, so 25 ms is generous for them and shorter than a human double
  // press.
  static constexpr Micros kEscTimeout = 25000;
  // Keys decoded but not yet taken are dropped beyond this many, as the PC's
  // type-ahead buffer dropped keys when full (ours is far larger).
  static constexpr size_t kMaxQueued = 1024;

  // The code page typed characters become bytes of (437 until set). A
  // character the page cannot hold is no key, as a key the PC lacks is.
  void SetCodePage(const CodePage& page) { page_ = &page; }

  // One byte from the terminal, received at `now`.
  void Feed(uint8_t byte, Micros now);
  // Lets time pass: a pending lone ESC whose timeout has come becomes Esc.
  void Tick(Micros now);
  // When a pending lone ESC becomes Esc, if one is pending.
  std::optional<Micros> Deadline() const;

  bool HasKey() const { return !keys_.empty(); }
  // The oldest decoded key value, or "" when none.
  std::string TakeKey();
  size_t QueuedKeys() const { return keys_.size(); }

 private:
  enum class State {
    kGround,
    kEsc,        // ESC seen, waiting to see what follows
    kEscEsc,     // ESC ESC: rxvt's Alt + cursor key, or Esc pressed twice
    kCsi,        // ESC [ ...
    kLinuxFkey,  // ESC [ [ : the Linux console's F1-F5
    kSs3,        // ESC O ...
    kUtf8,       // inside a multi-byte UTF-8 character
  };

  void Ground(uint8_t byte, Micros now);
  void AfterEsc(uint8_t byte, Micros now);
  void StartSequence(State state);
  void SequenceByte(uint8_t byte, Micros now);
  void FinishCsi(uint8_t final_byte);
  void FinishSs3(uint8_t final_byte);
  void Utf8Byte(uint8_t byte, Micros now);
  void Emit(std::string key);
  void EmitScan(int scan_code);
  // The first numeric parameter of the collected sequence (0 when absent).
  int FirstParam() const;

  const CodePage* page_ = &DefaultCodePage();
  State state_ = State::kGround;
  Micros esc_at_ = 0;
  // Parameter and intermediate bytes of the sequence being read; a sequence
  // longer than any real key's is still consumed to its end, just not kept.
  std::string params_;
  bool params_overflow_ = false;
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  int utf8_len_ = 0;
  std::deque<std::string> keys_;
};

}  // namespace ff::platform
