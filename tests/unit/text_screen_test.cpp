#include "kit/console/text_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kit/console/attach_server.h"
#include "kit/console/headless_console.h"
#include "kit/core/console.h"
#include "tests/support/manual_clock.h"

namespace hw {
namespace {

// The character is the low byte and the attribute the high one: 0x1E41 is 0x41, an A, with
// attribute 0x1E, colour 14 on background 1.
struct CellWant {
    int row, col;
    uint16_t cell;  // char | attr << 8
};
// The prefix is a view, so it must point at text that outlives the static table, as string
// literals do. Only characters are compared, not attributes.
struct RowWant {
    int row;
    std::string_view prefix;  // the row's text starts with this
};
// The defaults let an entry stop after the last thing it checks. Zero can mean "not checked"
// because real rows start at 1.
struct Case {
    std::string_view name;
    int top, bottom;  // the window before the bytes
    std::string input;
    std::vector<CellWant> cells = {};
    std::vector<RowWant> rows = {};
    int cursorRow = 0, cursorCol = 0;  // 0: not checked
};

// Keeping ESC apart from the rest avoids a trap of hex escapes, which take in any hex digits that
// follow: "\x1bc" would be read as one number, not as ESC and c. A literal passed here ends at its
// first NUL.
std::string Esc(std::string_view rest) { return "\x1b" + std::string(rest); }

std::string Lines(int count) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += "line " + std::to_string(i) + "\r\n";
    return out;
}

// Rows 24 and 25 start as a status area of '=' in black on grey, so a case shows whether
// the window kept them.
TextScreen StartScreen(int top, int bottom) {
    // The cases count on the cursor starting at 1,1 with attribute 0x07, and a status cell that
    // survived reads 0x703D.
    TextScreen s;
    for (int col = 1; col <= kScreenCols; ++col) {
        s.PutCell(24, col, '=', 0x70);
        s.PutCell(25, col, '=', 0x70);
    }
    s.SetWindow(top, bottom);
    return s;
}

// Expected attributes use PC colour order, so ANSI 31 is 4 and 34 is 1. Colours persist between
// SGR sequences until a reset: after 1;37;44 the sequence 5;37;40 keeps bold, giving 0x80 + 15, or
// 0x8F. Reverse turns green on blue, 0x12, into 0x21. Wrapping is held back until another
// character arrives, which is why a character in column 80 leaves the cursor at 80 and the 81st
// lands in column 1 of the next row.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"yellow on blue A at 1,1 is 0x1E41", 1, 23, Esc("[1;1H") + Esc("[1;33;44mA"),
         {{1, 1, 0x1E41}, {1, 2, 0x0720}}, {}, 1, 2},
        {"HVP places like CUP", 1, 23, Esc("[3;5f") + "x", {{3, 5, 0x0778}}, {}, 3, 6},
        {"bottom right char lands in cell 1999 without scrolling", 1, 25,
         Esc("[25;80H") + Esc("[0;31;47mZ"),
         {{25, 80, 0x745A}, {25, 79, 0x703D}, {24, 80, 0x703D}}, {}, 25, 80},
        {"80 chars on the window's last row do not scroll", 1, 25,
         Esc("[25;1H") + std::string(80, 'x'), {{25, 1, 0x0778}, {25, 80, 0x0778}},
         {{24, "===="}}, 25, 80},
        {"the 81st char wraps to the next row", 1, 23, std::string(80, 'a') + "b",
         {{1, 80, 0x0761}, {2, 1, 0x0762}}, {}, 2, 2},
        {"scrolling in rows 1-23 keeps rows 24-25", 1, 23, Lines(30),
         {{24, 1, 0x703D}, {25, 80, 0x703D}},
         {{1, "line 9 "}, {22, "line 30"}, {23, "        "}, {24, "===="}, {25, "===="}}, 23, 1},
        {"scrolling in rows 1-25 takes the status rows with it", 1, 25, Lines(26),
         {}, {{1, "line 3 "}, {24, "line 26"}, {25, "     "}}, 25, 1},
        {"EL keeps the background of the SGR in force", 1, 23,
         Esc("[5;1H") + "abcdefghij" + Esc("[1;37;44m") + Esc("[5;6H") + Esc("[K"),
         {{5, 5, 0x0765}, {5, 6, 0x1F20}, {5, 80, 0x1F20}, {6, 1, 0x0720}}, {}, 5, 6},
        {"EL 0 spelled out, EL 1 and EL 2", 1, 23,
         Esc("[1;1H") + "abcdef" + Esc("[1;3H") + Esc("[0K") + Esc("[2;1H") + "ghijkl" +
             Esc("[2;3H") + Esc("[1K") + Esc("[3;1H") + "mnop" + Esc("[2K"),
         {}, {{1, "ab    "}, {2, "   jkl"}, {3, "      "}}},
        {"ED 2 clears the window in the current colour and homes", 1, 23,
         Lines(5) + Esc("[0;37;41m") + Esc("[2J") + "h",
         {{1, 1, 0x4768}, {1, 2, 0x4720}, {23, 80, 0x4720}, {24, 1, 0x703D}}, {{2, "   "}}, 1,
         2},
        {"ED 0 erases from the cursor to the window's end", 1, 23,
         Lines(3) + Esc("[2;3H") + Esc("[J"), {{23, 80, 0x0720}},
         {{1, "line 1"}, {2, "li    "}, {3, "      "}, {24, "===="}}},
        {"SGR: bold red on black", 1, 25, Esc("[1;31;40mx"), {{1, 1, 0x0C78}}},
        {"SGR: dark red resets with 0 first", 1, 25, Esc("[1;37m") + Esc("[0;31;40mx"),
         {{1, 1, 0x0478}}},
        {"SGR: blink on white, no reset", 1, 25, Esc("[1;37;44m") + Esc("[5;37;40mx"),
         {{1, 1, 0x8F78}}},
        {"SGR: bold then blink, as the kit sends bright blinking text", 1, 25,
         Esc("[1;37;40m") + Esc("[5;37;40m") + "x", {{1, 1, 0x8F78}}},
        {"SGR: empty is a reset", 1, 25, Esc("[1;33;44m") + Esc("[m") + "x", {{1, 1, 0x0778}}},
        {"SGR: reverse swaps the colours", 1, 25, Esc("[0;32;44;7mx"), {{1, 1, 0x2178}}},
        {"SGR: 90-97 are the bright colours", 1, 25, Esc("[94mx"), {{1, 1, 0x0978}}},
        {"SGR: 256-colour parameters are not read as colours", 1, 25,
         Esc("[38;5;31m") + Esc("[48;2;1;44;3mx"), {{1, 1, 0x0778}}},
        {"SGR: an extended colour as the last parameter that is kept", 1, 25,
         Esc("[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;38;5;31m") + Esc("[31;38mx"), {{1, 1, 0x0478}}},
        {"cursor moves stay inside the window", 1, 23,
         Esc("[10;10H") + Esc("[3A") + "u" + Esc("[99B") + "d" + Esc("[99C") + "r" +
             Esc("[1;5H") + Esc("[2D") + "l",
         {{7, 10, 0x0775}, {23, 11, 0x0764}, {23, 80, 0x0772}, {1, 3, 0x076C}, {24, 1, 0x703D}}},
        {"CUP rows are kept inside the window", 1, 23, Esc("[24;1Hx") + Esc("[0;0Hy"),
         {{23, 1, 0x0778}, {1, 1, 0x0779}, {24, 1, 0x703D}}},
        {"save and restore the cursor", 1, 23,
         Esc("[4;7H") + Esc("[s") + Esc("[1;1Habc") + Esc("[u") + "x" + Esc("7") +
             Esc("[9;9H") + Esc("8") + "y",
         {{4, 7, 0x0778}, {4, 8, 0x0779}}, {}, 4, 9},
        {"CR, LF, BS and HT", 1, 23, "abc\rX\nY\bZ\tT",
         {{1, 1, 0x0758}, {2, 2, 0x075A}, {2, 9, 0x0754}}, {{1, "Xbc"}}, 2, 10},
        {"NUL is ignored and other control codes draw as PC glyphs", 1, 23,
         std::string("a\0b\x01\x18\x7f\x0c", 8), {}, {{1, std::string_view("ab\x01\x18\x7f\x0c")}}},
        {"unknown sequences are swallowed, never shown", 1, 23,
         Esc("[?1049h") + Esc("]0;title\x07") + Esc("(B") + Esc("[=7h") + Esc("[5n") +
             Esc("P1$r\x1b\\") + Esc("[1 q") + "ok" + Esc("c") + "!",
         {}, {{1, "ok!  "}}, 1, 4},
        {"ANSI music is swallowed up to its end byte", 1, 23,
         "a" + Esc("[MT120 O3 C\x0e") + "b", {}, {{1, "ab  "}}},
        {"ESC inside a sequence starts a new one", 1, 23, Esc("[1;3") + Esc("[2;2Hq"),
         {{2, 2, 0x0771}}},
    };
    return cases;
}

void Check(const TextScreen& s, const Case& c) {
    for (const CellWant& w : c.cells) {
        SCOPED_TRACE("cell " + std::to_string(w.row) + "," + std::to_string(w.col));
        // Cells are numbered row by row: 25,80 is 24 * 80 + 79 = 1999.
        EXPECT_EQ(s.Cell((w.row - 1) * 80 + w.col - 1), w.cell);
    }
    for (const RowWant& w : c.rows) {
        // Only as much of the row as the prefix covers is compared, so trailing spaces in a prefix
        // matter: they prove that those columns are blank.
        EXPECT_EQ(s.RowText(w.row).substr(0, w.prefix.size()), w.prefix) << "row " << w.row;
    }
    // A case without a cursor row skips the column as well.
    if (c.cursorRow != 0) {
        EXPECT_EQ(s.CursorRow(), c.cursorRow);
        EXPECT_EQ(s.CursorCol(), c.cursorCol);
    }
}

TEST(TextScreen, InterpretsWhatTheKitAndAnsiFilesSend) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TextScreen s = StartScreen(c.top, c.bottom);
        s.Write(c.input);
        Check(s, c);
    }
}

// Every case again, the bytes cut in two at every position: the parser keeps its state.
TEST(TextScreen, SplitWritesGiveTheSameScreen) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        TextScreen whole = StartScreen(c.top, c.bottom);
        whole.Write(c.input);
        // The cut runs from 1 to size - 1, so both pieces hold at least one byte and the cut falls
        // inside escape sequences as well as between them.
        for (size_t cut = 1; cut < c.input.size(); ++cut) {
            // A new screen is needed for each cut, since cells and cursor from the previous one
            // would carry over.
            TextScreen split = StartScreen(c.top, c.bottom);
            split.Write(std::string_view(c.input).substr(0, cut));
            split.Write(std::string_view(c.input).substr(cut));
            // The reference is the screen from one whole write, whose content the previous test
            // checks against the table. This test therefore shows only that cutting makes no
            // difference.
            ASSERT_TRUE(split.SameView(whole)) << "cut at " << cut;
        }
    }
}

// The kit's cursor moves and colours are taken whole, and the last colour sequence is kept
// with the state it met: met again from another state (reverse or blink left on by a file),
// it must act as the byte parser has it act.
TEST(TextScreen, SequencesTakenWholeActAsByteByByte) {
    const std::string_view steps[] = {
        "\x1b[5;38f\x1b[1;31;40mA", "\x1b[7m",      "\x1b[1;31;40mB", "\x1b[0m\x1b[5m",
        "\x1b[1;31;40mC",          "\x1b[0;34;42mD", "\x1b[1;31;40mE", "\x1b[m\x1b[1;31;40mF",
        "\x1b[;7H\x1b[1;;44mG",    "\x1b[99999;2fH"};
    TextScreen whole, bytes;
    for (std::string_view step : steps) {
        whole.Write(step);
        for (char c : step) bytes.Write(std::string_view(&c, 1));
        EXPECT_TRUE(whole.SameView(bytes)) << step;
        EXPECT_EQ(whole.Attr(), bytes.Attr()) << step;
    }
}

TEST(TextScreen, BellsAreCountedNotShown) {
    TextScreen s;
    // The literal is split because b is a hex digit and would otherwise join the escape. Two bell
    // bytes and one Bell call make three, and neither byte takes up a cell.
    s.Write("a\x07" "b\x07");
    s.Bell();
    EXPECT_EQ(s.Bells(), 3);
    EXPECT_EQ(s.RowText(1).substr(0, 3), "ab ");
}

// The escape sequences and ShowCursor act on the same state, so whichever comes last decides.
TEST(TextScreen, CursorVisibility) {
    TextScreen s;
    EXPECT_TRUE(s.CursorVisible());
    s.Write(Esc("[?25l"));
    EXPECT_FALSE(s.CursorVisible());
    s.Write(Esc("[?25h"));
    EXPECT_TRUE(s.CursorVisible());
    s.ShowCursor(false);
    EXPECT_FALSE(s.CursorVisible());
}

TEST(TextScreen, AttributeAndWindowCalls) {
    TextScreen s;
    s.SetAttr(PcAttr(14, 1, true));
    // Blink is 0x80, background 1 is 0x10 and colour 14 is 0x0E, together 0x9E.
    EXPECT_EQ(s.Attr(), 0x9E);
    s.Write("A");
    EXPECT_EQ(s.Cell(0), 0x9E41);

    // ClearWindow uses the current attribute, NewLine scrolls only the window.
    for (int col = 1; col <= 80; ++col) s.PutCell(25, col, '#', 0x70);
    s.SetWindow(1, 23);
    s.SetAttr(PcAttr(7, 0));
    s.ClearWindow();
    EXPECT_EQ(s.CursorRow(), 1);
    EXPECT_EQ(s.Cell(0), 0x0720);
    s.SetCursor(23, 40);
    s.Write("last");
    // The cursor is on the window's bottom row, so rows 1-23 move up by one and "last" goes from
    // row 23 to row 22, still starting at column 40. The # cells in row 25 lie below the window
    // and stay.
    s.NewLine();
    EXPECT_EQ(s.CursorRow(), 23);
    EXPECT_EQ(s.CursorCol(), 1);
    EXPECT_EQ(s.RowText(22).substr(39, 4), "last");
    EXPECT_EQ(s.Cell(1999), 0x7023);

    // Outside the window a line feed moves down but never scrolls.
    s.SetCursor(24, 1);
    s.NewLine();
    // The first feed goes from row 24 to 25. This one has no row left to go to and must neither
    // move the cursor nor scroll the picture.
    s.NewLine();
    EXPECT_EQ(s.CursorRow(), 25);
    EXPECT_EQ(s.RowText(22).substr(39, 4), "last");
}

TEST(TextScreen, Utf8InputMapsGlyphsBackToCp437) {
    TextScreen s;
    s.SetInput(ScreenInput::Utf8);
    s.Write("\xe2\x98\xba\xe2\x96\x91\xc3\xa9\xe2\x86\x90");  // ☺ ░ é ←
    // The two bytes must be held until the next Write brings the third, without drawing anything
    // in between.
    s.Write("\xe2\x82");                                      // a glyph cut across writes:
    s.Write("\xa7x");                                         // ₧ then x
    s.Write("\xff");                                          // not UTF-8
    // Cells hold CP437 codes, so the arrow is stored as 0x1B, a glyph here and not the start of a
    // sequence. The invalid byte shows as a question mark.
    EXPECT_EQ(s.RowText(1).substr(0, 7), "\x01\xb0\x82\x1b\x9ex?");
}

// Garbage in any amount (what a damaged ANSI file gives) keeps the cursor on the screen
// and the window where it was set.
TEST(TextScreen, RandomBytesKeepTheCursorOnTheScreen) {
    std::mt19937 rng(11);
    using namespace std::string_literals;
    // ESC, [ and ; are repeated so that they are drawn more often and more of the noise forms
    // sequences. The s suffix keeps the bytes after the NUL, where a plain C string would end.
    const std::string alphabet =
        "\x1b\x1b[[[;;0123456789?=HfABCDJKmsuM\x0e\x07\r\n\b\t\x00\x9b\xff]P\\ax"s;
    for (int round = 0; round < 200; ++round) {
        TextScreen s;
        const int top = 1 + int(rng() % 25);
        // The remainder is between 0 and 25 - top, so bottom is never above top or below row 25.
        // With top at 25 it is always 0, giving a window of one row.
        const int bottom = top + int(rng() % (26 - top));
        s.SetWindow(top, bottom);
        std::string bytes;
        for (int i = 0; i < 2000; ++i) bytes += alphabet[rng() % alphabet.size()];
        s.Write(bytes);
        // The limits are those of the screen, not of the window chosen above.
        ASSERT_GE(s.CursorRow(), 1);
        ASSERT_LE(s.CursorRow(), 25);
        ASSERT_GE(s.CursorCol(), 1);
        ASSERT_LE(s.CursorCol(), 80);
        ASSERT_EQ(s.WindowTop(), top);
        ASSERT_EQ(s.WindowBottom(), bottom);
    }
}

TEST(HeadlessConsole, KeysComeOutInOrderOnePerRead) {
    HeadlessConsole console;
    EXPECT_EQ(console.ReadKey(), "");
    console.InjectKey("a");
    // An extended key is a NUL followed by a scan code. The explicit length matters: as a plain
    // literal it would end at the NUL and become the empty string, which ReadKey returns when
    // there is no key.
    console.InjectKey(std::string("\0\x3b", 2));  // F1
    console.InjectKey("\r");
    EXPECT_EQ(console.ReadKey(), "a");
    EXPECT_EQ(console.ReadKey(), std::string("\0\x3b", 2));
    EXPECT_EQ(console.ReadKey(), "\r");
    EXPECT_EQ(console.ReadKey(), "");
    // There is no descriptor to poll and no pending key to wait for, and both are reported as -1.
    EXPECT_EQ(console.InputFd(), -1);
    EXPECT_EQ(console.KeyDeadlineMs(), -1);
}

TEST(HeadlessConsole, DrawsThroughItsScreen) {
    HeadlessConsole console;
    console.SetWindow(1, 23);
    console.SetCursor(1, 1);
    // The bell byte inside the text and the Bell call below count together, giving 2, and the byte
    // leaves no glyph after the A.
    console.Write("\x1b[1;33;44mA\x07");
    console.Bell();
    console.ShowCursor(false);
    EXPECT_EQ(console.Cell(0), 0x1E41);
    EXPECT_EQ(console.RowText(1).substr(0, 2), "A ");
    EXPECT_EQ(console.bells(), 2);
    EXPECT_FALSE(console.CursorVisible());
}

// The writer's one step stands for three calls, through every layer: the same cells,
// cursor and attribute, whatever state the screen was in (a colour left reversed by a file,
// a wrap owed at column 80, a sequence left open). Told what its colour sequence sets
// (WriteInColourAt), the step still draws what the bytes draw, whether it takes its short
// way (glyphs that fit in the row) or reads the bytes (a wrap, a control character, an open
// sequence, a byte a UTF-8 screen reads otherwise).
TEST(LocalConsole, WriteAtIsTheCursorTheBytesAndTheAttribute) {
    struct Piece {
        int row, col;
        std::string bytes;
        uint8_t attr;
        std::string after = {};  // written on its own once the piece is drawn
        size_t textSize = 0;     // the text after the colour sequence (WriteInColourAt)
        uint8_t textAttr = 0;
    };
    const std::vector<Piece> pieces = {
        {5, 38, "\x1b[1;31;40mA", 0x0F, "", 1, 0x0C},
        {5, 39, "\x1b[1;31;40mB", 0x0F, "\x1b[7m", 1, 0x0C},  // the same colour, met reversed
        {5, 40, "\x1b[1;31;40mC", 0x0F, "", 1, 0x0C},
        {1, 80, "\x1b[0;32;44mDE", 0x0F, "", 2, 0x12},   // the second glyph wraps
        {2, 79, "\x1b[0;36;47mGH", 0x0F, "I", 2, 0x73},  // fills the row: the wrap is owed
        {7, 1, "", 0x1E},                                 // nothing written: the cursor and attribute only
        {30, 99, "\x1b[5;37;40mF\x1b[0m", 0x0F},         // clamped to the screen
        {0, 0, "\x1b[1;33;41mJ", 0x0F, "", 1, 0x4E},      // clamped, the short way
        {8, 1, "\x1b[0;37;40mK\rL", 0x0F, "", 3, 0x07},  // a control character in the text
        {9, 1, "\x1b[0;37;40m\xae", 0x0F, "\x1b]0;", 1, 0x07},  // a glyph above 127; a string left open
        {9, 5, "\x1b[1;37;40mM", 0x0F, "", 1, 0x0F},      // read into the open string
    };
    auto compare = [&](LocalConsole& byStep, LocalConsole& byCalls, LocalConsole& told) {
        for (const Piece& p : pieces) {
            SCOPED_TRACE(p.bytes);
            byStep.WriteAt(p.row, p.col, p.bytes, p.attr);
            byCalls.SetCursor(p.row, p.col);
            if (!p.bytes.empty()) byCalls.Write(p.bytes);
            byCalls.SetAttr(p.attr);
            if (p.textSize > 0 || p.bytes.empty()) {
                told.WriteInColourAt({.row = p.row,
                                      .col = p.col,
                                      .bytes = p.bytes,
                                      .textSize = p.textSize,
                                      .textAttr = p.textAttr,
                                      .attr = p.attr});
            } else {
                told.WriteAt(p.row, p.col, p.bytes, p.attr);  // not a piece in one colour
            }
            for (LocalConsole* c : {&byStep, &byCalls, &told}) c->Write(p.after);
            for (LocalConsole* c : {&byStep, &told}) {
                for (int i = 0; i < kScreenCells; ++i) ASSERT_EQ(c->Cell(i), byCalls.Cell(i)) << i;
                EXPECT_EQ(c->CursorRow(), byCalls.CursorRow());
                EXPECT_EQ(c->CursorCol(), byCalls.CursorCol());
                EXPECT_EQ(c->Attr(), byCalls.Attr());
            }
        }
        EXPECT_EQ(byStep.Cell(4 * kScreenCols + 38), 0x0C42);  // B in bright red
        EXPECT_EQ(told.Cell(2 * kScreenCols), 0x0F49);          // I wrapped to the next row
        EXPECT_EQ(told.Cell(8 * kScreenCols + 4), 0x0720);      // M went into the open string
    };
    {
        SCOPED_TRACE("headless");
        HeadlessConsole byStep, byCalls, told;
        compare(byStep, byCalls, told);
    }
    {
        SCOPED_TRACE("published");
        test::ManualClock clock;
        AttachServer byStep(std::make_unique<HeadlessConsole>(), clock);
        AttachServer byCalls(std::make_unique<HeadlessConsole>(), clock);
        AttachServer told(std::make_unique<HeadlessConsole>(), clock);
        compare(byStep, byCalls, told);
    }
}

// A screen that reads UTF-8 (the renderer's read-back) does not take a byte above 127 as a
// glyph of its own: told the text, it still reads the bytes.
TEST(TextScreen, WriteInColourAtReadsWhatAUtf8ScreenReadsOtherwise) {
    TextScreen told, byCalls;
    for (TextScreen* s : {&told, &byCalls}) s->SetInput(ScreenInput::Utf8);
    const std::string bytes = "\x1b[0;37;40m\xc3\xa9x";
    told.WriteInColourAt({.row = 3, .col = 3, .bytes = bytes, .textSize = 3, .textAttr = 0x07, .attr = 0x0F});
    byCalls.SetCursor(3, 3);
    byCalls.Write(bytes);
    byCalls.SetAttr(0x0F);
    EXPECT_TRUE(told.SameView(byCalls));
    EXPECT_EQ(told.CharAt(3, 3), 0x82);  // é, one cell
    EXPECT_EQ(told.CharAt(3, 4), 'x');
}

}  // namespace
}  // namespace hw
