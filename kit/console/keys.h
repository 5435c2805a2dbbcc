// keys — turns the bytes a sysop's terminal sends (xterm, VT220, rxvt and Linux console
// sequences, UTF-8 text) into the PC key texts the kit dispatches on: one character, or NUL
// followed by the PC scan code. Pure: bytes and times in, keys out; never reads a descriptor.
//
// Extended keys (NUL + scan code):
//   F1-F10  0x3B-0x44 (Shift 0x54-0x5D, Ctrl 0x5E-0x67, Alt 0x68-0x71), F11 0x85, F12 0x86
//   Up 0x48  Down 0x50  Left 0x4B  Right 0x4D  Home 0x47  End 0x4F  PgUp 0x49  PgDn 0x51
//   Ins 0x52  Del 0x53  (Ctrl and Alt forms of these as on the PC keyboard), Shift-Tab 0x0F
//   ESC followed by a letter or digit: ALT+that key (ALT-X 0x2D, ALT-N 0x31, ALT-1 0x78 ...)
// Plain keys: Backspace (DEL 127 or BS 8) is 8; Enter (CR, LF, or CR LF) is 13; other bytes
// are themselves; UTF-8 letters become their CP437 codes. A lone ESC is the ESC key (27)
// once kEscapeWindowMs pass without the rest of a sequence.
//
// Many terminals keep F1, F10 or ALT combinations for themselves, so every sysop key can
// also be typed as Ctrl-A followed by a plain key:
//   Ctrl-A 1 ... 9, 0   F1 ... F10          Ctrl-A h   Home (the key help)
//   Ctrl-A x            ALT-X               Ctrl-A n   ALT-N
//   Ctrl-A e            End                 Ctrl-A u / d / l / r   Up / Down / Left / Right
//   Ctrl-A Ctrl-A       the Ctrl-A character itself
//   Ctrl-A Ctrl-L       redraw the whole console (KeyDecoder reports it; no key results)
// Ctrl-A waits for its second key without a time limit; any other second key is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "kit/core/console.h"
#include "kit/core/cp437.h"

namespace hw {


/// The key text of an extended key: NUL then the scan code.
std::string ExtendedKey(uint8_t scanCode);

class KeyDecoder {
public:
    enum class Match : uint8_t {
        None = 0,  ///< the byte finished nothing (swallowed, or an unknown sequence ended)
        Partial,   ///< the byte is part of a sequence still open
        Complete,  ///< one or more keys are ready
    };
    static constexpr int64_t kEscapeWindowMs = 25;

    /// Feeds one byte received at nowMs. An open escape sequence whose window has passed
    /// is decided first, so a late byte never joins a stale ESC.
    Match Feed(uint8_t byte, int64_t nowMs);
    /// Decides an open escape sequence once nowMs reaches DeadlineMs(): a lone ESC becomes
    /// the ESC key, an unfinished sequence its plain bytes.
    Match Expire(int64_t nowMs);
    /// When the open escape sequence must be decided; -1 when none is open (a Ctrl-A prefix
    /// has no deadline).
    int64_t DeadlineMs() const;

    bool HasKey() const { return !keys_.empty(); }
    /// The oldest ready key ("" when none).
    std::string PopKey();
    /// True once after the sysop asked for a redraw (Ctrl-A Ctrl-L).
    bool TakeRedrawRequest();

private:
    enum class State : uint8_t { Ground = 0, Escape, Prefix, Utf8 };

    Match Ground(uint8_t b);
    Match EscapeByte(uint8_t b);
    Match PrefixKey(uint8_t b);
    Match Utf8Byte(uint8_t b);
    Match Push(std::string key);
    Match DecodeEscape();  // seq_ holds a complete escape sequence

    State state_{State::Ground};
    std::string seq_;  // the open escape sequence, from its ESC
    int64_t deadlineMs_{-1};
    bool lastWasCr_{false};
    Utf8Assembler utf8_;
    bool redraw_{false};
    std::deque<std::string> keys_;
};

}  // namespace hw
