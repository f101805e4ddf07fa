#include "platform/terminal/key_decoder.h"

#include "platform/pc_keys.h"

namespace ff::platform {
namespace {

constexpr size_t kMaxParams = 16;

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsParamOrIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x3F; }

// The cursor-key letters shared by the CSI and SS3 forms.
int CursorScan(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return kScanUp;
    case 'B': return kScanDown;
    case 'C': return kScanRight;
    case 'D': return kScanLeft;
    case 'H': return kScanHome;
    case 'F': return kScanEnd;
    // rxvt sends Shift + cursor keys as ESC [ a..d and Ctrl + cursor keys as
    // ESC O a..d. The game has no use for the modifiers: plain cursor keys.
    case 'a': return kScanUp;
    case 'b': return kScanDown;
    case 'c': return kScanRight;
    case 'd': return kScanLeft;
    default: return 0;
  }
}

// F1-F4 as xterm's SS3 form (ESC O P) and its modified CSI form
// (ESC [ 1 ; 2 P) send them.
int PqrsScan(uint8_t final_byte) {
  if (final_byte >= 'P' && final_byte <= 'S') return kScanF1 + (final_byte - 'P');
  return 0;
}

// The numbered "ESC [ n ~" keys of the VT220 family. xterm, rxvt and the
// Linux console agree on 2-6 and on 11-24 for the function keys; for Home
// and End, VT220 terminals and the Linux console send 1 and 4 (the keys
// labelled Find and Select there) while rxvt sends 7 and 8. 23 and 24 are F11
// and F12 on xterm; rxvt and the Linux console send them for Shift-F1 and
// Shift-F2 instead, which the game never tests either way.
int TildeScan(int n) {
  switch (n) {
    case 1: case 7: return kScanHome;
    case 2: return kScanIns;
    case 3: return kScanDel;
    case 4: case 8: return kScanEnd;
    case 5: return kScanPgUp;
    case 6: return kScanPgDn;
    // F1-F5 as VT220, rxvt and xterm's VT220 mode send them; F6-F10 skip 16
    // (a gap left by the VT220's keyboard layout).
    case 11: case 12: case 13: case 14: case 15: return kScanF1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return kScanF1 + 5 + (n - 17);
    case 23: return kScanF11;
    case 24: return kScanF12;
    default: return 0;
  }
}

}  // namespace

void KeyDecoder::Emit(std::string key) {
  if (keys_.size() < kMaxQueued) keys_.push_back(std::move(key));
}

void KeyDecoder::EmitScan(int scan_code) { Emit(ScanKey(scan_code)); }

std::string KeyDecoder::TakeKey() {
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<Micros> KeyDecoder::Deadline() const {
  if (state_ == State::kEsc || state_ == State::kEscEsc) return esc_at_ + kEscTimeout;
  return std::nullopt;
}

void KeyDecoder::Tick(Micros now) {
  if (state_ != State::kEsc && state_ != State::kEscEsc) return;
  if (now - esc_at_ < kEscTimeout) return;
  if (state_ == State::kEscEsc) Emit("\x1b");
  Emit("\x1b");
  state_ = State::kGround;
}

void KeyDecoder::Feed(uint8_t byte, Micros now) {
  // A pending ESC that timed out before this byte came was the Esc key.
  Tick(now);
  switch (state_) {
    case State::kGround: Ground(byte, now); break;
    case State::kEsc: AfterEsc(byte, now); break;
    case State::kEscEsc:
      if (byte == '[' || byte == 'O') {
        // rxvt sends Alt + cursor key as ESC followed by the key's whole
        // sequence. The PC's Alt + cursor codes mean nothing to the game, so
        // this is the plain key.
        StartSequence(byte == '[' ? State::kCsi : State::kSs3);
      } else {
        // Esc pressed twice: the first is Esc, the second may still start
        // something.
        Emit("\x1b");
        state_ = State::kEsc;
        AfterEsc(byte, now);
      }
      break;
    case State::kCsi:
    case State::kSs3:
    case State::kLinuxFkey: SequenceByte(byte, now); break;
    case State::kUtf8: Utf8Byte(byte, now); break;
  }
}

void KeyDecoder::Ground(uint8_t byte, Micros now) {
  switch (byte) {
    case 0x1B:
      state_ = State::kEsc;
      esc_at_ = now;
      return;
    case 0x00: EmitScan(kScanCtrlAt); return;
    // Terminals disagree on Backspace: ^? (DEL) on most, ^H on some and
    // with Ctrl-Backspace. The PC gives 8 for both.
    case 0x08:
    case 0x7F: Emit("\x08"); return;
    // Enter is CR; LF comes from Ctrl-J and from terminals set to send it.
    case 0x0A:
    case 0x0D: Emit("\r"); return;
    default: break;
  }
  if (byte < 0x80) {
    // Printable ASCII, Tab and the Ctrl-letters (1-26) as they come:
    // with IXON off, Ctrl-S is 19 and Ctrl-Q 17.
    Emit(std::string(1, static_cast<char>(byte)));
    return;
  }
  // UTF-8 lead bytes; C0, C1 and F5-FF never start a valid character.
  int extra = 0;
  if (byte >= 0xC2 && byte <= 0xDF) {
    extra = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    extra = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    extra = 3;
  } else {
    return;  // a stray continuation byte or an invalid lead: dropped
  }
  state_ = State::kUtf8;
  utf8_left_ = extra;
  utf8_len_ = extra + 1;
  utf8_cp_ = byte & (0x3F >> extra);
}

void KeyDecoder::Utf8Byte(uint8_t byte, Micros now) {
  if ((byte & 0xC0) != 0x80) {
    // Cut short: the partial character is dropped, the byte is a new key.
    state_ = State::kGround;
    Ground(byte, now);
    return;
  }
  utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3F);
  if (--utf8_left_ > 0) return;
  state_ = State::kGround;
  static constexpr char32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
  const char32_t cp = utf8_cp_;
  if (cp < kMinForLength[utf8_len_] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
  const int code = page_->FromUnicode(cp);
  // Only the upper half is a character: the glyphs of codes 1-31 and 127 (a
  // note, an arrow...) would arrive as control keys in disguise, Enter or
  // Esc among them; they and the characters the page lacks are foreign keys.
  if (code >= 128 && code <= 255) {
    Emit(std::string(1, static_cast<char>(code)));
  } else {
    EmitScan(kScanForeign);
  }
}

void KeyDecoder::AfterEsc(uint8_t byte, Micros now) {
  // Alt-[ and Alt-Shift-O send what every cursor and function key starts
  // with; like every terminal program, we take them as that start.
  switch (byte) {
    case '[': StartSequence(State::kCsi); return;
    case 'O': StartSequence(State::kSs3); return;
    case 0x1B: state_ = State::kEscEsc; return;
    default: break;
  }
  state_ = State::kGround;
  if (int scan = AltScanCode(byte)) {
    EmitScan(scan);
    return;
  }
  // Alt with a key the PC has no Alt code for: the key itself, as a
  // terminal without the ESC prefix would deliver it.
  Ground(byte, now);
}

void KeyDecoder::StartSequence(State state) {
  state_ = state;
  params_.clear();
  params_overflow_ = false;
}

void KeyDecoder::SequenceByte(uint8_t byte, Micros now) {
  if (byte == 0x1B) {
    // A new ESC cuts the sequence off: what was read is swallowed.
    state_ = State::kEsc;
    esc_at_ = now;
    return;
  }
  if (state_ == State::kLinuxFkey) {
    // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
    if (byte >= 'A' && byte <= 'E') {
      state_ = State::kGround;
      EmitScan(kScanF1 + (byte - 'A'));
      return;
    }
    // Anything else after ESC [ [ is unknown: read it to its end.
    state_ = State::kCsi;
    params_overflow_ = true;
  }
  if (state_ == State::kCsi && byte == '[' && params_.empty() && !params_overflow_) {
    state_ = State::kLinuxFkey;
    return;
  }
  if (IsParamOrIntermediate(byte)) {
    if (params_.size() < kMaxParams) {
      params_ += static_cast<char>(byte);
    } else {
      params_overflow_ = true;
    }
    return;
  }
  const State was = state_;
  state_ = State::kGround;
  if (IsFinal(byte)) {
    if (params_overflow_) return;
    if (was == State::kCsi) {
      FinishCsi(byte);
    } else {
      FinishSs3(byte);
    }
    return;
  }
  // A control key or a non-ASCII byte inside a sequence cannot belong to it:
  // the sequence so far is swallowed and the byte read as a key of its own.
  Ground(byte, now);
}

int KeyDecoder::FirstParam() const {
  int n = 0;
  for (char c : params_) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 9999) return 0;
  }
  return n;
}

void KeyDecoder::FinishCsi(uint8_t final_byte) {
  // Private markers (ESC [ ? ...) and intermediate bytes belong to reports
  // and modes, never to keys: swallowed.
  for (char c : params_) {
    if (!((c >= '0' && c <= '9') || c == ';')) return;
  }
  // Modifiers arrive as a second parameter (xterm: ESC [ 1 ; 5 A for
  // Ctrl-Up, ESC [ 5 ; 3 ~ for Alt-PgUp). They are ignored: a modified key
  // acts as the plain key.
  if (int scan = CursorScan(final_byte)) {
    EmitScan(scan);
    return;
  }
  switch (final_byte) {
    case 'P': case 'Q': case 'R': case 'S':
      // xterm's modified F1-F4 (ESC [ 1 ; 2 P). A report of the cursor
      // position also ends in R, with the row first; we never ask for one,
      // but keep to the forms a key has.
      if (FirstParam() <= 1) EmitScan(PqrsScan(final_byte));
      return;
    case 'Z': EmitScan(kScanBackTab); return;
    // rxvt marks Ctrl, Shift and Ctrl-Shift on the numbered keys by the final
    // byte instead of a parameter.
    case '~': case '^': case '$': case '@':
      if (int scan = TildeScan(FirstParam())) EmitScan(scan);
      return;
    default:
      // ESC [ E and ESC [ G (keypad 5), focus reports and the rest: nothing.
      return;
  }
}

void KeyDecoder::FinishSs3(uint8_t final_byte) {
  for (char c : params_) {
    if (!((c >= '0' && c <= '9') || c == ';')) return;
  }
  // Application cursor mode sends the cursor keys as ESC O A..D; older
  // xterms put a modifier digit in between (ESC O 5 A), ignored here.
  if (int scan = CursorScan(final_byte)) {
    EmitScan(scan);
    return;
  }
  if (int scan = PqrsScan(final_byte)) {
    EmitScan(scan);
    return;
  }
  // The numeric keypad in application mode: the characters on its keys.
  switch (final_byte) {
    case 'M': Emit("\r"); return;
    case 'X': Emit("="); return;
    case 'j': Emit("*"); return;
    case 'k': Emit("+"); return;
    case 'l': Emit(","); return;
    case 'm': Emit("-"); return;
    case 'n': Emit("."); return;
    case 'o': Emit("/"); return;
    default: break;
  }
  if (final_byte >= 'p' && final_byte <= 'y') Emit(std::string(1, static_cast<char>('0' + (final_byte - 'p'))));
}

}  // namespace ff::platform
