// keys — the decoder's tables and state machine: terminal sequences to PC scan codes, the
// Ctrl-A prefix, and the escape window. Owns no descriptor and reads no clock.
#include "kit/console/keys.h"

#include <algorithm>
#include <cstring>

#include "kit/core/control_codes.h"
#include "kit/core/cp437.h"

namespace hw {
namespace {

constexpr uint8_t kPrefix = 0x01;       // Ctrl-A
constexpr size_t kMaxSequence = 32;     // longer "sequences" are garbage: dropped

// One extended key with the scan codes of its Shift, Ctrl and Alt forms on the PC keyboard.
struct PcKey {
    uint8_t base, shift, ctrl, alt;
};
// The plain forms are the kit's own key codes (console.h, scan::); the others are here only.
constexpr PcKey kUpKey{scan::kUp, scan::kUp, 0x8D, 0x98};
constexpr PcKey kDownKey{scan::kDown, scan::kDown, 0x91, 0xA0};
constexpr PcKey kLeftKey{scan::kLeft, scan::kLeft, 0x73, 0x9B};
constexpr PcKey kRightKey{scan::kRight, scan::kRight, 0x74, 0x9D};
constexpr PcKey kHomeKey{scan::kHome, scan::kHome, 0x77, 0x97};
constexpr PcKey kEndKey{scan::kEnd, scan::kEnd, 0x75, 0x9F};
constexpr PcKey kPgUpKey{scan::kPgUp, scan::kPgUp, 0x84, 0x99};
constexpr PcKey kPgDnKey{scan::kPgDn, scan::kPgDn, 0x76, 0xA1};
constexpr PcKey kInsKey{scan::kIns, scan::kIns, 0x92, 0xA2};
constexpr PcKey kDelKey{scan::kDel, scan::kDel, 0x93, 0xA3};
constexpr PcKey kF11Key{scan::kF11, 0x87, 0x89, 0x8B};
constexpr PcKey kF12Key{scan::kF12, 0x88, 0x8A, 0x8C};

constexpr PcKey FKey(int n) {  // F1-F10
    return PcKey{static_cast<uint8_t>(scan::kF1 + n - 1), static_cast<uint8_t>(0x54 + n - 1),
                 static_cast<uint8_t>(0x5E + n - 1), static_cast<uint8_t>(0x68 + n - 1)};
}

// The xterm modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4) picks a PC form; the PC has
// one scan code per key and modifier, so Alt wins over Ctrl, and Ctrl over Shift.
uint8_t WithModifier(const PcKey& key, int modifier) {
    const int bits = modifier > 1 ? modifier - 1 : 0;
    if (bits & 2) return key.alt;
    if (bits & 4) return key.ctrl;
    if (bits & 1) return key.shift;
    return key.base;
}

// ESC + key: the ALT scan code of the letters and digits (QWERTY rows).
uint8_t AltScan(uint8_t c) {
    static constexpr char kRows[] = "qwertyuiop";  // 0x10-0x19
    static constexpr char kHome[] = "asdfghjkl";   // 0x1E-0x26
    static constexpr char kLow[] = "zxcvbnm";      // 0x2C-0x32
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
    if (const char* p = std::strchr(kRows, c); p && c) return static_cast<uint8_t>(0x10 + (p - kRows));
    if (const char* p = std::strchr(kHome, c); p && c) return static_cast<uint8_t>(0x1E + (p - kHome));
    if (const char* p = std::strchr(kLow, c); p && c) return static_cast<uint8_t>(0x2C + (p - kLow));
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(0x78 + (c - '1'));
    if (c == '0') return 0x81;
    if (c == '-') return 0x82;
    if (c == '=') return 0x83;
    return 0;
}

// CSI n ~ (VT220, rxvt, Linux console).
const PcKey* TildeKey(int n) {
    static constexpr PcKey kF[10] = {FKey(1), FKey(2), FKey(3), FKey(4), FKey(5),
                                     FKey(6), FKey(7), FKey(8), FKey(9), FKey(10)};
    switch (n) {
    case 1: case 7: return &kHomeKey;
    case 2: return &kInsKey;
    case 3: return &kDelKey;
    case 4: case 8: return &kEndKey;
    case 5: return &kPgUpKey;
    case 6: return &kPgDnKey;
    case 11: case 12: case 13: case 14: case 15: return &kF[n - 11];
    case 17: case 18: case 19: case 20: case 21: return &kF[n - 12];
    case 23: return &kF11Key;
    case 24: return &kF12Key;
    default: return nullptr;
    }
}

// CSI letter and SS3 letter (xterm normal and application modes).
const PcKey* LetterKey(uint8_t c) {
    static constexpr PcKey kF1{FKey(1)}, kF2{FKey(2)}, kF3{FKey(3)}, kF4{FKey(4)};
    switch (c) {
    case 'A': return &kUpKey;
    case 'B': return &kDownKey;
    case 'C': return &kRightKey;
    case 'D': return &kLeftKey;
    case 'H': return &kHomeKey;
    case 'F': return &kEndKey;
    case 'P': return &kF1;
    case 'Q': return &kF2;
    case 'R': return &kF3;
    case 'S': return &kF4;
    default: return nullptr;
    }
}

// SS3 keypad keys in application keypad mode give their plain characters.
char KeypadChar(uint8_t c) {
    if (c >= 'p' && c <= 'y') return static_cast<char>('0' + (c - 'p'));
    switch (c) {
    case 'M': return '\r';
    case 'j': return '*';
    case 'k': return '+';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return 0;
    }
}

}  // namespace

std::string ExtendedKey(uint8_t scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

KeyDecoder::Match KeyDecoder::Feed(uint8_t byte, int64_t nowMs) {
    const size_t before = keys_.size();
    if (state_ == State::Escape && nowMs >= deadlineMs_) Expire(nowMs);
    switch (state_) {
    case State::Ground: Ground(byte); break;
    case State::Escape: EscapeByte(byte); break;
    case State::Prefix: PrefixKey(byte); break;
    case State::Utf8: Utf8Byte(byte); break;
    }
    // The window runs from the latest byte, so a sequence arriving slowly still joins up.
    deadlineMs_ = state_ == State::Escape ? nowMs + kEscapeWindowMs : -1;
    if (keys_.size() > before) return Match::Complete;
    return state_ == State::Ground ? Match::None : Match::Partial;
}

KeyDecoder::Match KeyDecoder::Expire(int64_t nowMs) {
    if (state_ != State::Escape || nowMs < deadlineMs_) {
        return state_ == State::Ground ? Match::None : Match::Partial;
    }
    const std::string rest = seq_.substr(1);
    state_ = State::Ground;
    deadlineMs_ = -1;
    seq_.clear();
    // ESC O left alone was ALT-O after all; ESC [ left alone is ESC, then "[".
    if (rest.size() == 1) {
        if (const uint8_t alt = AltScan(static_cast<uint8_t>(rest[0])); alt != 0) {
            return Push(ExtendedKey(alt));
        }
    }
    Push("\x1b");
    for (char c : rest) Ground(static_cast<uint8_t>(c));
    return Match::Complete;
}

int64_t KeyDecoder::DeadlineMs() const { return state_ == State::Escape ? deadlineMs_ : -1; }

std::string KeyDecoder::PopKey() {
    if (keys_.empty()) return {};
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

bool KeyDecoder::TakeRedrawRequest() {
    const bool asked = redraw_;
    redraw_ = false;
    return asked;
}

KeyDecoder::Match KeyDecoder::Push(std::string key) {
    keys_.push_back(std::move(key));
    return Match::Complete;
}

KeyDecoder::Match KeyDecoder::Ground(uint8_t b) {
    const bool afterCr = lastWasCr_;
    lastWasCr_ = b == '\r';
    if (b == '\n' && afterCr) return Match::None;  // CR LF is one Enter
    switch (b) {
    case kEsc:
        state_ = State::Escape;
        seq_.assign(1, kEsc);
        return Match::Partial;
    case kPrefix:
        state_ = State::Prefix;
        return Match::Partial;
    case '\r':
    case '\n':
        return Push("\r");
    case 127:
    case 8:
        return Push("\b");
    case 0:
        return Match::None;  // Ctrl-Space: no PC key of its own here
    default:
        break;
    }
    if (b >= 0x80) {
        state_ = State::Utf8;
        utf8_ = Utf8Assembler{};
        return Utf8Byte(b);
    }
    return Push(std::string(1, static_cast<char>(b)));
}

KeyDecoder::Match KeyDecoder::EscapeByte(uint8_t b) {
    if (seq_.size() == 1) {  // the byte right after ESC
        if (b == '[' || b == 'O') {
            seq_ += static_cast<char>(b);
            return Match::Partial;
        }
        state_ = State::Ground;
        seq_.clear();
        if (b == kEsc) {  // ESC ESC: the first is the ESC key, the second starts afresh
            Push("\x1b");
            state_ = State::Escape;
            seq_.assign(1, kEsc);
            return Match::Complete;
        }
        if (const uint8_t alt = AltScan(b); alt != 0) return Push(ExtendedKey(alt));
        // ESC then a key without an ALT form: both keys, as typed.
        Push("\x1b");
        Ground(b);
        return Match::Complete;
    }

    if (b == kEsc) {  // a new sequence cuts the open one short: the open one is dropped
        seq_.assign(1, kEsc);
        return Match::Partial;
    }
    if (b < 0x20 || b >= 0x7F) {  // cannot be inside a sequence: drop it, read b as a key
        state_ = State::Ground;
        seq_.clear();
        Ground(b);
        return Match::None;
    }
    seq_ += static_cast<char>(b);
    const bool ss3 = seq_[1] == 'O';
    const bool linuxFKey = !ss3 && seq_.size() >= 3 && seq_[2] == '[';
    bool complete;
    if (linuxFKey) {
        complete = seq_.size() == 4;  // ESC [ [ A-E
    } else if (ss3) {
        complete = !(b >= '0' && b <= '9') && b != ';';
    } else {
        complete = seq_.size() > 2 && b >= 0x40 && b <= 0x7E;
    }
    if (!complete && seq_.size() < kMaxSequence) return Match::Partial;
    state_ = State::Ground;
    return complete ? DecodeEscape() : Match::None;
}

KeyDecoder::Match KeyDecoder::DecodeEscape() {
    const std::string seq = std::move(seq_);
    seq_.clear();
    const auto final = static_cast<uint8_t>(seq.back());

    if (seq[1] == '[' && seq[2] == '[') {  // Linux console F1-F5
        if (final >= 'A' && final <= 'E') return Push(ExtendedKey(FKey(final - 'A' + 1).base));
        return Match::None;
    }

    // Parameters: up to two numbers (key, modifier); a private marker means no key.
    int params[2] = {0, 0};
    int count = 0;
    for (size_t i = 2; i + 1 < seq.size(); ++i) {
        const char c = seq[i];
        if (c >= '0' && c <= '9') {
            if (count == 0) count = 1;
            // Held at a number no key has, so that a long run of digits cannot turn
            // round into a real key number.
            if (count <= 2) params[count - 1] = std::min(params[count - 1] * 10 + (c - '0'), 9999);
        } else if (c == ';') {
            count = (count == 0 ? 1 : count) + 1;
        } else {
            return Match::None;  // private markers, intermediates: not a key we know
        }
    }

    if (seq[1] == 'O') {
        // SS3: the modifier, when a terminal sends one, comes as digits before the final.
        if (const PcKey* key = LetterKey(final)) {
            return Push(ExtendedKey(WithModifier(*key, params[0])));
        }
        if (const char c = KeypadChar(final)) return Ground(static_cast<uint8_t>(c));
        return Match::None;
    }

    if (final == '~') {
        if (const PcKey* key = TildeKey(params[0])) {
            return Push(ExtendedKey(WithModifier(*key, params[1])));
        }
        return Match::None;
    }
    if (final == 'Z' && count <= 1) return Push(ExtendedKey(scan::kShiftTab));
    if (const PcKey* key = LetterKey(final)) {
        // CSI 1;5A: the modifier is the second number; CSI A has none.
        return Push(ExtendedKey(WithModifier(*key, count >= 2 ? params[1] : 0)));
    }
    return Match::None;
}

KeyDecoder::Match KeyDecoder::PrefixKey(uint8_t b) {
    state_ = State::Ground;
    if (b >= '1' && b <= '9') return Push(ExtendedKey(FKey(b - '0').base));
    switch (b) {
    case '0': return Push(ExtendedKey(scan::kF10));
    case 'h': case 'H': return Push(ExtendedKey(scan::kHome));
    case 'e': case 'E': return Push(ExtendedKey(scan::kEnd));
    case 'x': case 'X': return Push(ExtendedKey(scan::kAltX));
    case 'n': case 'N': return Push(ExtendedKey(scan::kAltN));
    case 'u': case 'U': return Push(ExtendedKey(scan::kUp));
    case 'd': case 'D': return Push(ExtendedKey(scan::kDown));
    case 'l': case 'L': return Push(ExtendedKey(scan::kLeft));
    case 'r': case 'R': return Push(ExtendedKey(scan::kRight));
    case kPrefix: return Push(std::string(1, static_cast<char>(kPrefix)));
    case 0x0C:  // Ctrl-L
        redraw_ = true;
        return Match::None;
    default:
        return Match::None;
    }
}

KeyDecoder::Match KeyDecoder::Utf8Byte(uint8_t b) {
    switch (utf8_.Feed(b)) {
    case Utf8Assembler::Step::More:
        return Match::Partial;
    case Utf8Assembler::Step::NotALead:
        state_ = State::Ground;  // a stray byte: dropped
        return Match::None;
    case Utf8Assembler::Step::Cut:  // cut short: drop what came, read b afresh
        state_ = State::Ground;
        return Ground(b);
    case Utf8Assembler::Step::Done:
        break;
    }
    state_ = State::Ground;
    const auto code = CodePointToCp437(utf8_.CodePoint());
    // Only the PC's own characters are keys; the control-code glyphs are not typed keys.
    if (code && *code >= 0x20) return Push(std::string(1, static_cast<char>(*code)));
    return Match::None;
}

}  // namespace hw
