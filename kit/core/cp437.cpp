// cp437 — the one table of PC glyphs and its reverse. Never looks at the screen or keys.
#include "kit/core/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace hw {
namespace {

// Converts between PC character codes and Unicode, with one 256-entry table as the source for both
// directions. Drawing indexes it by code, directly or through UTF-8 strings built once from it;
// the way back searches a copy sorted by code point, then a short list of look-alikes. Whole texts
// are decoded in one loop that marks what it cannot map, while the assembler takes single bytes
// and keeps its state between calls, so each byte stream needs its own. The entry order is the
// code itself, so no entry may move.
constexpr std::array<char32_t, 256> kGlyph = {
    // 0x00-0x1F: the PC glyphs of the control codes
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20-0x7F: ASCII, with the house at 0x7F
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    // 0x80-0xFF
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alike code points a keyboard or a font may produce for a PC letter.
constexpr std::pair<char32_t, uint8_t> kAliases[] = {
    {0x03B2, 0xE1},  // Greek beta, drawn as the PC's sharp s
    {0x03BC, 0xE6},  // Greek mu
    {0x2126, 0xEA},  // ohm sign
    {0x2208, 0xEE},  // element of, the PC's epsilon
    {0x03D5, 0xED},  // phi symbol
};

// Both directions derived from kGlyph: text is indexed by PC code, byCodePoint is ordered by code
// point for binary search.
struct Utf8Table {
    std::array<std::string, 256> text;
    std::array<std::pair<char32_t, uint8_t>, 256> byCodePoint;
    Utf8Table() {
        for (int i = 0; i < 256; ++i) {
            AppendUtf8(text[static_cast<size_t>(i)], kGlyph[static_cast<size_t>(i)]);
            byCodePoint[static_cast<size_t>(i)] = {kGlyph[static_cast<size_t>(i)],
                                                   static_cast<uint8_t>(i)};
        }
        // Code 0 draws as a blank but a typed blank is 0x20: drop 0 from the reverse map.
        byCodePoint[0] = {kGlyph[0x20], 0x20};
        // CodePointToCp437 searches with lower_bound, which needs this order. Pairs compare by
        // code point first, then by code.
        std::sort(byCodePoint.begin(), byCodePoint.end());
    }
};

// Built on the first call and kept until the program exits, so the views Cp437ToUtf8 returns into
// it stay valid after the call.
const Utf8Table& Table() {
    static const Utf8Table table;
    return table;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // U+2502 shows the split: the top four bits give E2, the middle six 94, the last six 82.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Cp437ToCodePoint(uint8_t ch) { return kGlyph[ch]; }

std::string_view Cp437ToUtf8(uint8_t ch) { return Table().text[ch]; }

std::string Cp437TextToUtf8(std::string_view text) {
    std::string out;
    // A lower bound only: a glyph can take up to three bytes, so the string may still grow.
    out.reserve(text.size());
    for (char c : text) out += Cp437ToUtf8(static_cast<uint8_t>(c));
    return out;
}

std::optional<uint8_t> CodePointToCp437(char32_t cp) {
    const auto& map = Table().byCodePoint;
    // Code 0 is the smallest second member, so the search lands on the first pair holding cp,
    // whatever its code.
    auto it = std::lower_bound(map.begin(), map.end(), std::pair<char32_t, uint8_t>{cp, 0});
    if (it != map.end() && it->first == cp) {
        // Duplicates (the blank) sort with the lowest code first; 0x20 is the only one left.
        return it->second;
    }
    // Reached only when the table has no such glyph, so an alias can never override a real entry.
    for (const auto& [alias, code] : kAliases) {
        if (alias == cp) return code;
    }
    return std::nullopt;
}

// left_ counts the continuation bytes still due; 0 means no sequence is open. After Cut the state
// is already reset, so the reader can feed the same byte again as a possible lead.
Utf8Assembler::Step Utf8Assembler::Feed(uint8_t b) {
    if (left_ > 0) {
        if ((b & 0xC0) != 0x80) {
            left_ = 0;
            return Step::Cut;
        }
        // Each continuation byte adds six bits: E2 94 82 goes from 2 to 0x94 to 0x2502.
        code_ = (code_ << 6) | (b & 0x3F);
        return --left_ > 0 ? Step::More : Step::Done;
    }
    if ((b & 0xE0) == 0xC0) {
        code_ = b & 0x1F;
        left_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
        code_ = b & 0x0F;
        left_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
        code_ = b & 0x07;
        left_ = 3;
    } else {
        // ASCII bytes end here too, with code_ unchanged, so the reader must use the byte itself
        // and not CodePoint().
        return Step::NotALead;
    }
    // Kept after left_ has counted down to 0, because WellFormed needs the full length.
    length_ = left_ + 1;
    return Step::More;
}

// Meaningful only after Feed has returned Done. E0 81 81 yields 0x41 from three bytes, below the
// 0x800 that length requires, so it fails.
bool Utf8Assembler::WellFormed() const {
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // by sequence length
    if (code_ < kLeast[length_]) return false;
    if (code_ >= 0xD800 && code_ <= 0xDFFF) return false;
    return code_ <= 0x10FFFF;
}

std::string Utf8ToCp437(std::string_view text, char replacement) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1
                          : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) {  // a stray continuation byte or an invalid lead
            out += replacement;
            ++i;
            continue;
        }
        // The shift leaves just the lead's payload bits: mask 0x1F for one extra byte, 0x0F for
        // two, 0x07 for three.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= text.size()) { ok = false; break; }
            const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            out += replacement;
            // Only the lead is skipped, so the bytes after it are looked at afresh: E2 41 gives
            // one replacement and then A.
            ++i;
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        // The table holds glyphs for these codes, not the controls themselves, so a line feed sent
        // through the lookup would come out as the replacement.
        if (cp < 0x20) {
            out += static_cast<char>(cp);  // a control stays a control
        } else if (auto code = CodePointToCp437(cp)) {
            out += static_cast<char>(*code);
        } else {
            out += replacement;
        }
    }
    return out;
}

}  // namespace hw
