// caller_charset — the caller's UTF-8 terminal on a door that speaks CP437: text bytes out
// become the UTF-8 of their PC glyphs (escape sequences and control codes pass as they are),
// the caller's UTF-8 comes back as CP437, and cursor reports that answer a probe after its
// wait are taken out of the caller's keys. Pure: bytes in, bytes out; state carries across
// calls, so a sequence split between two writes or two reads is still whole.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "kit/core/cp437.h"

namespace hw {

/// Whether every byte is below 0x80: ASCII, which both ways stays as it is. Eight bytes at
/// a time: a colour echo is a couple of dozen.
inline bool IsAscii(std::string_view bytes) {
    std::size_t i = 0;
    for (uint64_t word = 0; i + sizeof word <= bytes.size(); i += sizeof word) {
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (word & 0x8080808080808080u) return false;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<uint8_t>(bytes[i]) >= 0x80) return false;
    return true;
}

/// CP437 to UTF-8 at the line's write. ESC [ ... final byte (and ESC with one more byte)
/// pass unchanged, as do controls below 0x20 and DEL; 0x20-0x7E are ASCII already. Each byte
/// stands for itself, so a write split anywhere encodes as the whole does.
class Utf8Encoder {
public:
    void Encode(std::string_view in, std::string& out);
};

/// UTF-8 to CP437 at the line's read. A character outside CP437, one whose PC glyph is a
/// control code (a typed smiley is no Ctrl-A), a malformed or cut sequence, an overlong
/// form or a surrogate: `?`.
class Utf8Decoder {
public:
    void Decode(std::string_view in, std::string& out);
    /// Whether Decode would hand in back as it is: ASCII, with no sequence under way.
    bool PassesThrough(std::string_view in) const { return BetweenCharacters() && IsAscii(in); }
    /// No sequence under way: then ASCII passes through.
    bool BetweenCharacters() const { return !open_; }

private:
    void Take(uint8_t b, std::string& out);
    Utf8Assembler assembler_;
    bool open_{false};  ///< a sequence is under way
};

/// Takes up to `count` cursor reports (ESC [ row ; col R) out of the caller's input, for
/// probes whose answers came after the probe's wait. A report's start at the end of a read
/// is held for the next read while reports are still expected.
class LateReportFilter {
public:
    void Expect(int count) { expected_ = count; }
    bool active() const { return expected_ > 0; }
    /// Appends in to out, less the reports it takes.
    void Filter(std::string_view in, std::string& out);
    /// Gives up: what is held goes to out, and no more reports are taken.
    void Stop(std::string& out);

private:
    int expected_{0};
    std::string held_;  ///< a report's beginning, waiting for its end
};

}  // namespace hw
