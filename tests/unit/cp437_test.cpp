/*
 * Checks the conversions between PC character codes, code points and UTF-8 from three sides: fixed
 * glyphs, a round trip from code to glyph and back, and whole texts that include foreign and
 * broken input. The round trip ties the two directions together, so a wrong entry in one of them
 * shows up even where the fixed table has no row for it.
 */
#include "kit/core/cp437.h"

#include <gtest/gtest.h>

namespace hw {
namespace {

TEST(Cp437, GlyphsOfTheWholeSet) {
    struct Case {
        uint8_t code;
        std::string_view utf8;
    };
    const Case cases[] = {
        {0x00, " "},            {0x01, "\u263A"}, {0x02, "\u263B"}, {0x03, "\u2665"},
        {0x07, "\u2022"},       {0x0D, "\u266A"}, {0x18, "\u2191"}, {0x19, "\u2193"},
        {0x1A, "\u2192"},       {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {0x20, " "},
        {0x41, "A"},            {0x7E, "~"},      {0x7F, "\u2302"}, {0x80, "\u00C7"},
        {0x82, "\u00E9"},       {0x9E, "\u20A7"}, {0xB0, "\u2591"}, {0xB3, "\u2502"},
        {0xC9, "\u2554"},       {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xE3, "\u03C0"},
        {0xF8, "\u00B0"},       {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(Cp437ToUtf8(c.code), c.utf8);
    }
}

TEST(Cp437, EveryCodeButNulComesBackFromItsGlyph) {
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        const auto back = CodePointToCp437(Cp437ToCodePoint(static_cast<uint8_t>(code)));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, code);
        // Each glyph is distinct, so the reverse map is exact.
        EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(static_cast<uint8_t>(code))),
                  std::string(1, static_cast<char>(code)));
    }
    // Codes 0x00 and 0x20 both show as a space, and the way back picks 0x20; that is why the loop
    // starts at 1.
    EXPECT_EQ(CodePointToCp437(U' '), 0x20);
}

TEST(Cp437, Utf8TextToCp437) {
    struct Case {
        std::string_view name, utf8, want;
    };
    const Case cases[] = {
        {"ascii", "Hello", "Hello"},
        {"accents and boxes", "caf\u00E9 \u2554\u2550\u2557", "caf\x82 \xC9\xCD\xBB"},
        {"look-alike Greek beta", "\u03B2", "\xE1"},
        {"no PC glyph", "\u20AC5", "?5"},
        {"four-byte code point", "\U0001F600", "?"},
        {"stray continuation byte", "a\x80" "b", "a?b"},
        {"cut-off sequence", "a\xE2\x95", "a??"},
        {"controls stay controls", "a\r\n", "a\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCp437(c.utf8), c.want);
    }
    // The literal is split so that A, a hex digit, does not join the \x01 escape.
    EXPECT_EQ(Cp437TextToUtf8("\x01" "A\xB0"), "\u263A" "A\u2591");
}

}  // namespace
}  // namespace hw
