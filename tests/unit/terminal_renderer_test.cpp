/*
 * Checks the bytes that RenderDiff and RenderFull produce by playing them into a second TextScreen
 * and comparing the result with the wanted screen through SameView. A diff is only meaningful on a
 * terminal that already shows the old screen, so the tests seed one with that picture first; a
 * full repaint has to work over unrelated content. Random screens widen the round trip, and the
 * last tests pin exact bytes, where a round trip alone would accept a longer or different
 * encoding.
 */
#include "kit/console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kit/core/console.h"

namespace hw {
namespace {

// A terminal that starts out showing `shown`, reading the renderer's UTF-8.
TextScreen TerminalShowing(const TextScreen& shown) {
    // The copy brings the old cells and cursor along. The window is then opened to the full height
    // because cursor positioning is clamped to it: with a window of 1-23, a move to row 25 would
    // draw on row 23.
    TextScreen terminal = shown;
    terminal.SetWindow(1, kScreenRows);
    terminal.SetInput(ScreenInput::Utf8);
    return terminal;
}

// The renderer's output holds no control byte but the ESC of its own CSI sequences, so no
// character of the screen (a CP437 glyph 27, say) can act on the terminal.
void ExpectOnlyOwnSequences(const std::string& out) {
    // Bytes are compared unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed
    // char and look like control codes. A failed ASSERT leaves only this helper, so the calling
    // test carries on.
    for (size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<uint8_t>(out[i]);
        if (b == 0x1b) {
            ASSERT_LT(i + 1, out.size());
            EXPECT_EQ(out[i + 1], '[') << "at " << i;
        } else {
            EXPECT_GE(b, 0x20) << "control byte " << int(b) << " at " << i;
        }
    }
}

// nowBytes continue from the cursor, colours and parser state that lastBytes left. A case with
// empty nowBytes therefore changes nothing except through hideCursor.
struct Case {
    std::string_view name;
    std::string lastBytes, nowBytes;  // now = last, then nowBytes
    bool hideCursor = false;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"one cell", "", "\x1b[1;33;44mA"},
        {"the kit's prompt in colour", "\x1b[2J",
         "\x1b[23;26f\x1b[1;31;40m Press <\x1b[0m\x1b[1;37;40m\x1b[5;37;40mENTER\x1b[0m"
         "\x1b[1;31;40m> to Continue \x1b[0m"},
        {"scrolled text", "first\r\nsecond\r\n", std::string(30, '\n') + "end"},
        {"changes with small and large gaps", std::string(80, 'x'),
         "\x1b[1;3Hy\x1b[1;7Hy\x1b[1;70Hy\x1b[0;32;47m\x1b[2;1Hgreen"},
        {"glyphs of the whole set", "",
         std::string("\x01\x02\x03\x7f\xb0\xb1\xb2\xdb\xc9\xcd\xbb\xe1\xff", 13)},
        {"last cell of the screen and cursor moves", "",
         "\x1b[25;80H\x1b[0;35;46mZ\x1b[10;10H"},
        {"blinking and dark colours", "", "\x1b[5;30;47mdark\x1b[0;34;41mblue"},
        {"only the cursor moves", "abc", "\x1b[5;5H"},
        {"only the cursor hides", "abc", "", true},
    };
    return cases;
}

// Each case differs from its old screen at least in the cursor, so an empty diff is a failure here
// even when no cell changed.
TEST(TerminalRenderer, DiffRoundTrip) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TextScreen last;
        last.Write(c.lastBytes);
        TextScreen now = last;
        now.Write(c.nowBytes);
        if (c.hideCursor) now.ShowCursor(false);

        const std::string out = RenderDiff(last, now);
        EXPECT_FALSE(out.empty());
        ExpectOnlyOwnSequences(out);
        TextScreen terminal = TerminalShowing(last);
        terminal.Write(out);
        EXPECT_TRUE(terminal.SameView(now));

        // A repaint from any picture gives the same.
        TextScreen garbage;
        // 2000 characters are 25 rows of 80, so no cell is left that already happens to be right
        // by being blank.
        garbage.Write("\x1b[0;31;44m" + std::string(2000, '#'));
        TextScreen repainted = TerminalShowing(garbage);
        repainted.Write(RenderFull(now));
        EXPECT_TRUE(repainted.SameView(now));
    }
}

TEST(TerminalRenderer, RandomScreensRoundTrip) {
    // The fixed seed draws the same numbers on each run, so a failing round comes back.
    std::mt19937 rng(7);
    auto randomScreen = [&] {
        TextScreen s;
        for (int k = 0; k < 600; ++k) {
            // Character 0 is left out, while attributes cover the full byte, blink and bright
            // colours included. With 600 draws over 2000 cells, blank stretches remain between the
            // changes.
            s.PutCell(1 + int(rng() % 25), 1 + int(rng() % 80), uint8_t(1 + rng() % 255),
                      uint8_t(rng() % 256));
        }
        s.SetCursor(1 + int(rng() % 25), 1 + int(rng() % 80));
        s.ShowCursor(rng() % 2 == 0);
        return s;
    };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const TextScreen last = randomScreen();
        const TextScreen now = randomScreen();
        const std::string out = RenderDiff(last, now);
        ExpectOnlyOwnSequences(out);
        TextScreen terminal = TerminalShowing(last);
        terminal.Write(out);
        ASSERT_TRUE(terminal.SameView(now));
    }
}

// Not even the hiding and showing of the cursor may be sent when the two screens are equal.
TEST(TerminalRenderer, NothingChangedWritesNothing) {
    TextScreen s;
    s.Write("\x1b[1;33;44mhello");
    EXPECT_EQ(RenderDiff(s, s), "");
}

TEST(TerminalRenderer, ExactBytesOfOneCell) {
    TextScreen last;
    TextScreen now;
    now.Write("\x1b[1;33;44mA");
    // The cursor is hidden while drawing, the cell is addressed and coloured, then the cursor goes
    // to 1;2, where writing the A left it in the wanted screen, and is shown again.
    EXPECT_EQ(RenderDiff(last, now), "\x1b[?25l\x1b[1;1H\x1b[0;93;44mA\x1b[1;2H\x1b[?25h");
}

// PC colours and ANSI colours have the red and blue bits swapped, and PC colours 8-15 become
// 90-97. PcAttr(14, 1) is 8 + 6 on 1: 6 turns into 3, giving 93, and 1 turns into 4, giving 44.
// Blink is appended as 5.
TEST(TerminalRenderer, PcColoursAsAnsi) {
    struct Case {
        uint8_t attr;
        std::string_view want;
    };
    const Case cases[] = {
        {PcAttr(7, 0), "\x1b[0;37;40m"},         {PcAttr(1, 0), "\x1b[0;34;40m"},
        {PcAttr(4, 0), "\x1b[0;31;40m"},         {PcAttr(6, 3), "\x1b[0;33;46m"},
        {PcAttr(3, 6), "\x1b[0;36;43m"},         {PcAttr(14, 1), "\x1b[0;93;44m"},
        {PcAttr(12, 4), "\x1b[0;91;41m"},        {PcAttr(8, 7), "\x1b[0;90;47m"},
        {PcAttr(15, 0, true), "\x1b[0;97;40;5m"}, {PcAttr(0, 7, true), "\x1b[0;30;47;5m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.attr));
        EXPECT_EQ(SgrForAttr(c.attr), c.want);
    }
}

}  // namespace
}  // namespace hw
