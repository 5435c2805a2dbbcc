// cp437 — the PC character set (code page 437) to and from Unicode: every one of the 256
// codes drawn as its PC glyph (0x01-0x1F as the smileys, arrows and card suits, 0x7F as the
// house), and the typed keys of a UTF-8 terminal back to CP437. Pure tables, plus the small
// UTF-8 assembler that readers taking one byte at a time share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hw {

/// The Unicode code point of the glyph the PC draws for ch; 0x00 draws as a blank (U+0020).
char32_t Cp437ToCodePoint(uint8_t ch);
/// The same glyph as UTF-8 (1-3 bytes).
std::string_view Cp437ToUtf8(uint8_t ch);
/// A whole CP437 text drawn as UTF-8 glyphs (controls become glyphs too).
std::string Cp437TextToUtf8(std::string_view text);

/// The CP437 code showing this code point, or none. ASCII 0x20-0x7E map to themselves, the
/// glyphs of 0x01-0x1F and 0x7F to those codes, and a few look-alikes (Greek beta, micro
/// sign, ohm sign) to the PC's letters.
std::optional<uint8_t> CodePointToCp437(char32_t cp);
/// A UTF-8 text as CP437; code points without a PC glyph and malformed bytes become
/// `replacement`.
std::string Utf8ToCp437(std::string_view text, char replacement = '?');

/// Appends the UTF-8 encoding of cp.
void AppendUtf8(std::string& out, char32_t cp);

/// Builds a code point from UTF-8 arriving one byte at a time. What a cut or stray byte
/// means (dropped, shown as a mark) is the reader's to say.
class Utf8Assembler {
public:
    enum class Step : uint8_t {
        More,      ///< a lead or continuation byte; the code point is not complete yet
        Done,      ///< the code point is complete: CodePoint()
        NotALead,  ///< outside a sequence, a byte that begins none; nothing taken
        Cut,       ///< the open sequence ends before its time; this byte is not taken
    };
    Step Feed(uint8_t b);
    char32_t CodePoint() const { return code_; }
    /// Whether the completed sequence is proper UTF-8: the shortest form of its code point
    /// (C0 AF is no `/`), no UTF-16 surrogate, nothing past U+10FFFF.
    bool WellFormed() const;

private:
    char32_t code_{0};
    int left_{0};
    int length_{0};  ///< bytes of the sequence under way
};

}  // namespace hw
