/*
 * Checks the conversion of text between CP437 and a caller's UTF-8 in both directions, the ASCII
 * test, and the filter that removes late cursor reports from the caller's input. The encoder and
 * decoder cases go through one helper that feeds the input whole and then in small pieces to a
 * single object, because both must remember an unfinished sequence from one call to the next. The
 * filter is driven by hand instead: its results depend on how many reports were announced and on
 * what it still holds back.
 */
#include "kit/serial/caller_charset.h"

#include <gtest/gtest.h>

using namespace std::string_view_literals;

namespace hw {
namespace {

// Every way of cutting in into pieces of one size gives the same as in whole.
template <class Step>
std::string InPieces(std::string_view in, std::size_t piece, Step step) {
    std::string out;
    // The last piece may be shorter, as substr stops at the end. A piece of 0 would loop forever
    // on any text; callers pass in.size(), which is 0 only when the loop does not run at all.
    for (std::size_t at = 0; at < in.size(); at += piece) step(in.substr(at, piece), out);
    return out;
}

// A byte above 127 anywhere, in a whole word of eight or in the bytes after the last one.
TEST(Utf8Encoder, AsciiIsEveryByteBelow128WhereverTheOtherOneIs) {
    EXPECT_TRUE(IsAscii(""));
    EXPECT_TRUE(IsAscii("\x1b[0;1;37;40mab\x7f\r\n z"));
    // 27 bytes are three words of eight and three bytes over, so the moving high byte visits each
    // position in a word and in the tail.
    const std::string ascii(27, 'a');
    for (std::size_t at = 0; at < ascii.size(); ++at) {
        std::string text = ascii;
        text[at] = '\x80';
        EXPECT_FALSE(IsAscii(text)) << "at " << at;
        EXPECT_TRUE(IsAscii(std::string_view(text).substr(0, at)));
    }
}

TEST(Utf8Encoder, GlyphsAsUtf8EscapesAndControlsAsTheyAre) {
    struct Case {
        std::string_view name, in, out;
    };
    // Literals such as "\x1b" "7" are split because a hex escape takes in every hex digit that
    // follows it.
    const Case cases[] = {
        {"box corners and bar", "\xc9\xcd\xbb", "╔═╗"},
        {"ASCII and controls untouched", "a\r\n\x07\x08\x7f\x01z"sv, "a\r\n\x07\x08\x7f\x01z"sv},
        {"colour sequence then a glyph", "\x1b[1;33;44m\xb0", "\x1b[1;33;44m░"},
        {"cursor move and private mode", "\x1b[12;1H\x1b[?25l\xdb", "\x1b[12;1H\x1b[?25l█"},
        {"two-byte escape and charset selection", "\x1b" "7\x1b(B\xfe", "\x1b" "7\x1b(B■"},
        {"a cancelled sequence ends there", "\x1b[1\x18\xb3", "\x1b[1\x18│"},
        {"a byte above 127 breaks a sequence", "\x1b[1\xc4", "\x1b[1─"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {c.in.size(), std::size_t{1}, std::size_t{2}}) {
            Utf8Encoder e;
            EXPECT_EQ(InPieces(c.in, piece, [&](std::string_view p, std::string& o) { e.Encode(p, o); }), c.out);
        }
    }
}

TEST(Utf8Decoder, CallersUtf8BackToCp437) {
    struct Case {
        std::string_view name, in, out;
    };
    // One bad form gives one '?', not one per byte: the eleven bytes of the overlong case become
    // four marks. A byte that cuts a sequence short is kept, so C3 followed by 'a' gives "?a".
    const Case cases[] = {
        {"ASCII and controls", "ab\r\x1b[A\x03"sv, "ab\r\x1b[A\x03"sv},
        {"accented letters", "é ü Ç", "\x82 \x81 \x80"},
        {"a box character, three bytes", "╬", "\xce"},
        {"outside CP437", "€✓😀", "???"},
        {"a glyph of a control code is no control", "☺♥", "??"},
        {"a stray continuation byte", "a\x80" "b", "a?b"},
        {"a cut sequence, then the byte that cut it", "\xc3" "a\xe2\x95" "b", "?a?b"},
        {"overlong forms of / and A", "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf\xc1\x81", "????"},
        {"an overlong é", "\xe0\x82\xa9", "?"},
        {"UTF-16 surrogates", "\xed\xa0\x80\xed\xbf\xbf", "??"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "?"},
        {"the shortest forms next to them", "\xc2\xa0\xe0\xa0\x80", "\xff?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {c.in.size(), std::size_t{1}}) {
            Utf8Decoder d;
            EXPECT_EQ(InPieces(c.in, piece, [&](std::string_view p, std::string& o) { d.Decode(p, o); }), c.out);
        }
    }
}

TEST(LateReportFilter, TakesTheExpectedReportsAndNothingElse) {
    LateReportFilter f;
    std::string out;
    f.Filter("\x1b[1;2R", out);
    EXPECT_EQ(out, "\x1b[1;2R") << "nothing expected: nothing taken";

    out.clear();
    f.Expect(2);
    // A report split across reads, an arrow key and a lone ESC between them.
    f.Filter("a\x1b[12;", out);
    EXPECT_EQ(out, "a");
    // "40R" completes the report begun in the previous call, and nothing of it comes out. The
    // arrow key and the lone ESC also start like a report but must be passed on once the next byte
    // rules that out.
    f.Filter("40R\x1b[A\x1b" "b", out);
    EXPECT_EQ(out, "a\x1b[A\x1b" "b");
    EXPECT_TRUE(f.active());
    f.Filter("\x1b[3;1Rc\x1b[3;1R", out);
    EXPECT_EQ(out, "a\x1b[A\x1b" "bc\x1b[3;1R") << "only as many as expected";
    EXPECT_FALSE(f.active());

    out.clear();
    f.Expect(1);
    f.Filter("\x1b[", out);
    EXPECT_EQ(out, "");
    f.Stop(out);
    EXPECT_EQ(out, "\x1b[") << "a held beginning is the caller's when the filter stops";
}

}  // namespace
}  // namespace hw
