/*
 * Checks, mostly byte for byte, what the display calls send to the caller's line, what they tell
 * the local console and where they leave the cursor kept in door.rec. A test sets fields of the
 * record, makes the call, then compares the line's writes, the console's log and the record. The
 * calls carry state from one to the next through that record (cursor, raw flag), so each row of a
 * table gets a fresh rig. The last test reads a caller's screen instead of bytes, since there the
 * colour of a cell matters more than the sequence that set it.
 */
#include "kit/display/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/door_rig.h"

namespace hw {
namespace {

// A connected ANSI colour caller with the local display on, cursor at the top left.
struct Rig : test::DoorRig<test::LineKind::Scripted, test::ConsoleKind::Recording> {
    // Flags count as on at -1. The cursor is set here because a call without a position sends the
    // record's own: from this rig it opens with ESC[1;1f.
    Rig() : DoorRig({.openLine = true}) {
        door.rec.ansiTerminal = -1;
        door.rec.ansiMode = -1;
        door.rec.localMode = 0;
        door.rec.localDisplay = -1;
        door.rec.cursorRow = 1;
        door.rec.cursorCol = 1;
    }
};

// The first calls of a console log; what the status-line redraw adds after them is its own.
std::vector<std::string> Head(const std::vector<std::string>& log, size_t n) {
    // The count is capped at the log's size, so a log that is too short fails the comparison
    // instead of being read past its end.
    return std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(std::min(n, log.size())));
}

// For tests where the bytes matter but not how they are split into writes.
std::string Joined(const std::vector<std::string>& v) {
    std::string all;
    for (const std::string& s : v) all += s;
    return all;
}

TEST(DisplayText, PressPromptIsCentredAndColouredByteForByte) {
    struct Case {
        const char* name;
        Flag ansiTerminal, ansiMode;
        std::string want;
    };
    // The text shows 27 characters once its codes are gone, so it is centred at column (80 - 27) /
    // 2 = 26 and ends at 26 + 27 = 53. Without colour the position and the closing reset still go
    // out; a plain terminal gets neither.
    const Case cases[] = {
        {"colour caller", -1, -1,
         "\x1b[23;26f\x1b[1;31;40m Press <\x1b[0m\x1b[1;37;40m\x1b[5;37;40mENTER\x1b[0m"
         "\x1b[1;31;40m> to Continue \x1b[0m"},
        {"ANSI without colour", -1, 0, "\x1b[23;26f Press <ENTER> to Continue \x1b[0m"},
        {"plain terminal", 0, -1, " Press <ENTER> to Continue "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.door.rec.ansiTerminal = c.ansiTerminal;
        rig.door.rec.ansiMode = c.ansiMode;
        // Column 1 is given but centring overrides it. The numbers after the text are fg, bg,
        // blink, beep, row, col, newline, centre, caseMode and codes.
        DisplayText(rig.door, std::string_view(" Press <%}ENTER}> to Continue "), 12, 0, 0, 0, 23,
                    1, 0, 1, 0, 1);
        ASSERT_EQ(rig.line.writes().size(), 1u);  // one write to the line per call
        EXPECT_EQ(rig.line.writes()[0], c.want);
        // The record follows the text even for the plain terminal, which was sent no cursor move.
        EXPECT_EQ(rig.door.rec.cursorRow, 23);
        EXPECT_EQ(rig.door.rec.cursorCol, 53);
    }
}

// Each row: a call on a fresh colour caller at (5, 7); the bytes the line gets and where the
// kit's cursor ends.
TEST(DisplayText, ColourCodesPositionsAndFlags) {
    struct Case {
        const char* name;
        std::string text;
        int16_t fg, bg, blink, beep, row, col, centre, codes;
        Flag raw;
        std::string want;
        int16_t wantRow, wantCol;
    };
    // The position opens the bytes even when a row of the table gives none; it is then the
    // record's cursor, set to (5, 7) below.
    const std::string at57 = "\x1b[5;7f";
    const std::string w = "\x1b[1;37;40m", c = "\x1b[1;36;40m", r = "\x1b[1;31;40m";
    const std::string z = "\x1b[0m";
    const std::string long90(90, 'x');
    // A pair of equal markers colours what lies between them: @ cyan, ^ red, ~ blue, ` green, |
    // magenta, { yellow, } white. Before the opener, * makes the colour dark and % makes it blink,
    // in either order. Colour numbers are the PC's, where blue is 1 and red is 4, while ANSI has
    // them the other way round: bg 1 becomes 44 and fg 4 becomes 31. A row or column of 0 keeps
    // the cursor's place, but a negative one is raised to 1.
    const Case cases[] = {
        {"pair", "Hello @World@!", 15, 0, 0, 0, 0, 0, 0, 1, 0,
         at57 + w + "Hello " + z + c + "World" + z + w + "!" + z, 5, 19},
        {"first two markers pair, third stays", "a@b and @x@", 15, 0, 0, 0, 0, 0, 0, 1, 0,
         at57 + w + "a" + z + c + "b and " + z + w + "x@" + z, 5, 16},
        {"inner pair ends the outer run", "@a^b^c@ d", 15, 0, 0, 0, 0, 0, 0, 1, 0,
         at57 + w + z + c + "a" + z + r + "b" + z + w + "c" + z + w + " d" + z, 5, 12},
        {"a pair at the start of a long run", "@^b^ cdefghijklmnop@!", 15, 0, 0, 0, 0, 0, 0, 1, 0,
         at57 + w + z + c + z + r + "b" + z + w + " cdefghijklmnop" + z + w + "!" + z, 5, 24},
        {"unpaired prefixed opener stays", "a*@b", 15, 0, 0, 0, 0, 0, 0, 1, 0,
         at57 + w + "a*@b" + z, 5, 9},
        {"prefix without a marker is text", "5*3 is 15%", 7, 0, 0, 0, 0, 0, 0, 1, 0,
         at57 + "\x1b[0;37;40m5*3 is 15%" + z, 5, 17},
        {"dark prefix", "*@x@", 15, 0, 0, 0, 0, 0, 0, 1, 0,
         at57 + w + z + "\x1b[0;36;40mx" + z + w + z, 5, 8},
        {"dark blinking prefix", "%*^x^y", 15, 1, 0, 0, 0, 0, 0, 1, 0,
         at57 + "\x1b[1;37;44m" + z + "\x1b[5;31;44mx" + z + "\x1b[1;37;44my" + z, 5, 9},
        {"blinking dark prefix, other order", "*%{x{", 15, 0, 0, 0, 0, 0, 0, 1, 0,
         at57 + w + z + "\x1b[5;33;40mx" + z + w + z, 5, 8},
        {"every marker", "~a~`b`|c|{d}", 15, 0, 0, 0, 0, 0, 0, 1, 0,
         at57 + w + z + "\x1b[1;34;40ma" + z + w + z + "\x1b[1;32;40mb" + z + w + z +
             "\x1b[1;35;40mc" + z + w + "{d}" + z,
         5, 13},
        {"codes off", "%}x} @y@", 15, 0, 0, 0, 0, 0, 0, 0, 0, at57 + w + "%}x} @y@" + z, 5, 15},
        {"typed echo is not translated", "@y@", 10, 0, 0, 0, 0, 0, 0, 1, 1,
         at57 + "\x1b[1;32;40m@y@" + z, 5, 10},
        {"dark base blinks without a reset", "hi", 4, 2, 1, 0, 0, 0, 0, 0, 0,
         at57 + "\x1b[5;31;42mhi" + z, 5, 9},
        {"bright base blinks after its bold prefix", "hi", 14, 0, 1, 0, 0, 0, 0, 0, 0,
         at57 + "\x1b[1;33;40m\x1b[5;33;40mhi" + z, 5, 9},
        {"blinking base and a run: the tail blinks again", "a@b@c", 2, 0, 1, 0, 0, 0, 0, 1, 0,
         at57 + "\x1b[5;32;40ma" + z + c + "b" + z + "\x1b[5;32;40mc" + z, 5, 10},
        {"colours out of range", "x", 99, 9, 0, 0, 0, 0, 0, 0, 0, at57 + w + "x" + z, 5, 8},
        {"bell to the caller", "x", 15, 0, 0, 1, 0, 0, 0, 0, 0, at57 + w + "x" + z + "\a", 5, 8},
        {"row and column clamped", "x", 15, 0, 0, 0, 30, 99, 0, 0, 0,
         "\x1b[23;80f" + w + "x" + z, 23, 80},
        {"row and column below range", "x", 15, 0, 0, 0, -4, -1, 0, 0, 0,
         "\x1b[1;1f" + w + "x" + z, 1, 2},
        {"long text is sent whole and not centred", long90, 15, 0, 0, 0, 0, 0, 1, 0, 0,
         at57 + w + long90 + z, 5, 80},
        {"centre other than 1 does nothing", "abc", 15, 0, 0, 0, 0, 0, -1, 0, 0,
         at57 + w + "abc" + z, 5, 10},
        {"empty text centred", "", 15, 0, 0, 0, 0, 0, 1, 0, 0, "\x1b[5;40f" + w + z, 5, 40},
        {"20 characters centred", std::string(20, 'y'), 15, 0, 0, 0, 0, 0, 1, 0, 0,
         "\x1b[5;30f" + w + std::string(20, 'y') + z, 5, 50},
        {"79 characters centred", std::string(79, 'y'), 15, 0, 0, 0, 0, 0, 1, 0, 0,
         "\x1b[5;1f" + w + std::string(79, 'y') + z, 5, 80},
        {"centre uses the plain length", "@abcd@", 15, 0, 0, 0, 0, 0, 1, 1, 0,
         "\x1b[5;38f" + w + z + c + "abcd" + z + w + z, 5, 42},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        rig.door.rec.cursorRow = 5;
        rig.door.rec.cursorCol = 7;
        rig.door.rec.rawNextWrite = k.raw;
        // Newline and case change stay 0 in every row here; they have tests of their own.
        DisplayText(rig.door, std::string_view(k.text), k.fg, k.bg, k.blink, k.beep, k.row, k.col,
                    0, k.centre, 0, k.codes);
        // Position, colours, text, reset and bell must leave as a single write.
        ASSERT_EQ(rig.line.writes().size(), 1u);
        EXPECT_EQ(rig.line.writes()[0], k.want);
        EXPECT_EQ(rig.door.rec.cursorRow, k.wantRow);
        // The column counts shown characters, not codes, and stops at 80: 90 characters from
        // column 7 would give 97, and one character at column 80 leaves it there.
        EXPECT_EQ(rig.door.rec.cursorCol, k.wantCol);
        // The raw flag serves one call only: left set, it would keep the next text's codes from
        // being translated.
        EXPECT_EQ(rig.door.rec.rawNextWrite, 0);
    }
}

// What a caller without ANSI gets: the plain copy, markers of pairs and prefixed codes gone.
TEST(DisplayText, PlainCopyForPlainTerminals) {
    struct Case {
        const char* name;
        std::string text;
        Flag raw;
        std::string want;
    };
    // An opener with a prefix is removed here even when nothing closes it, while the colour
    // version keeps it: "a*@b" becomes "ab" for a plain terminal but stays whole for an ANSI one.
    // A raw call keeps bare markers yet still loses prefixed ones, so "%@x@" leaves "x@".
    const Case cases[] = {
        {"pair", "Hello @World@!", 0, "Hello World!"},
        {"third marker stays", "a@b and @x@", 0, "ab and x@"},
        {"nested pairs", "@a^b^c@ d", 0, "abc d"},
        {"unpaired prefixed opener loses both", "a*@b", 0, "ab"},
        {"three-character codes", "%*@x@ *%}y} %}z}", 0, "x y z"},
        {"prefix without a marker is text", "5*3 is 15%", 0, "5*3 is 15%"},
        {"typed echo keeps pair markers", "@x@", -1, "@x@"},
        {"typed echo still loses prefixed codes", "%@x@", -1, "x@"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig rig;
        rig.door.rec.ansiTerminal = 0;
        rig.door.rec.rawNextWrite = k.raw;
        DisplayText(rig.door, std::string_view(k.text), 15, 0, 0, 0, 0, 0, 0, 0, 0, 1);
        ASSERT_EQ(rig.line.writes().size(), 1u);
        EXPECT_EQ(rig.line.writes()[0], k.want);
        // The rig starts at column 1, so the end column is 1 plus the length of the plain copy;
        // the removed codes must not count.
        EXPECT_EQ(rig.door.rec.cursorCol, 1 + static_cast<int>(k.want.size()));
    }
}

TEST(DisplayText, CallsWithoutPositionContinueTheLine) {
    Rig rig;
    DisplayText(rig.door, std::string_view("abc"), 15, 0, 0, 0, 4, 10, 0, 0, 0, 0);
    DisplayText(rig.door, std::string_view("de"), 15, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(rig.line.writes().size(), 2u);
    // The first call ended at 10 + 3 = 13. The second has no position of its own but still sends
    // that one, then ends at 13 + 2 = 15.
    EXPECT_EQ(rig.line.writes()[1], "\x1b[4;13f\x1b[1;37;40mde\x1b[0m");
    EXPECT_EQ(rig.door.rec.cursorCol, 15);
}

TEST(DisplayText, CaseModeWritesTheConvertedTextBack) {
    Rig rig;
    // Without ANSI the line carries the bare text, so the joined writes below show just the
    // converted letters.
    rig.door.rec.ansiTerminal = 0;
    std::string text = "Mixed Case 1";
    // Passing the string itself, not a view of it, is what lets the call write the result back.
    // The next call starts from the upper-case text this one left; a mode other than 1 or -1
    // changes nothing.
    DisplayText(rig.door, text, 15, 0, 0, 0, 0, 0, 0, 0, 1, 0);
    EXPECT_EQ(text, "MIXED CASE 1");
    DisplayText(rig.door, text, 15, 0, 0, 0, 0, 0, 0, 0, -1, 0);
    EXPECT_EQ(text, "mixed case 1");
    std::string kept = "Kept";
    DisplayText(rig.door, kept, 15, 0, 0, 0, 0, 0, 0, 0, 2, 0);
    EXPECT_EQ(kept, "Kept");
    EXPECT_EQ(Joined(rig.line.writes()), "MIXED CASE 1mixed case 1Kept");
}

// The local screen is placed at the kit's cursor and gets the same text and colours; the
// cursor move and the closing reset, which placing it and the white on black after it make
// good, are left out, the reset only while no line end follows (a row scrolled in takes the
// colour in effect).
TEST(DisplayText, LocalScreenGetsTheSameTextAndColoursAtTheKitCursorWithoutTheBell) {
    const std::string coloured = "\x1b[1;31;40mHi \x1b[0m\x1b[1;36;40mthere\x1b[0m\x1b[1;31;40m";
    for (int16_t newline : {0, 1}) {
        SCOPED_TRACE(newline);
        Rig rig;
        DisplayText(rig.door, std::string_view("Hi @there@"), 12, 0, 0, 1, 3, 4, newline, 0, 0, 1);
        const std::string sent = "\x1b[3;4f" + coloured + "\x1b[0m";
        // The caller's line end is not part of this first write, so the same bytes are expected
        // with and without a newline. The bell comes after the closing reset and does not show up
        // in the console's log.
        EXPECT_EQ(rig.line.writes()[0], sent + "\a");
        std::vector<std::string> local{"cursor 3,4", "write " + coloured + (newline ? "\x1b[0m" : "")};
        if (newline) local.push_back("newline");
        local.push_back("attr 0f");
        EXPECT_EQ(rig.console.log(), local);
    }
}

TEST(DisplayText, LocalModeSendsNothingButKeepsTheBookkeeping) {
    Rig rig;
    rig.door.rec.localMode = 1;
    // The text would end at column 73, but the line end moves the record on to row 8, column 1,
    // just as if the bytes had been sent.
    DisplayText(rig.door, std::string_view("@abc@"), 15, 0, 0, 1, 7, 70, 1, 0, 0, 1);
    EXPECT_TRUE(rig.line.writes().empty());
    EXPECT_EQ(rig.door.rec.cursorRow, 8);
    EXPECT_EQ(rig.door.rec.cursorCol, 1);
    // Guards the index below; what follows the first entry is left open.
    ASSERT_GE(rig.console.log().size(), 2u);
    EXPECT_EQ(rig.console.log()[0], "cursor 7,70");
}

TEST(DisplayText, LocalDisplayOffTouchesOnlyTheLine) {
    Rig rig;
    rig.door.rec.localDisplay = 0;
    DisplayText(rig.door, std::string_view("x"), 15, 0, 0, 0, 2, 2, 1, 0, 0, 0);
    EXPECT_EQ(Joined(rig.line.writes()), "\x1b[2;2f\x1b[1;37;40mx\x1b[0m\r\n");
    // Only the colour reset of the local screen, no placing, writing or line end.
    EXPECT_EQ(rig.console.log(), std::vector<std::string>{"attr 0f"});
}

TEST(StripCodes, RemovesPrefixedCodesFromTheStartPosition) {
    struct Case {
        const char* text;
        int start;
        const char* want;
    };
    // Only the prefix and the marker right after it go, so closing markers stay: "*@b@" becomes
    // "b@". In "%%}x" the first % has no marker next to it and is kept. Prefixes with no marker
    // after them, as in "%*", are text.
    const Case cases[] = {
        {"%}a} *@b@ %*^c^ *%~d~", 1, "a} b@ c^ d~"},
        {"*@x *@y", 5, "*@x y"},  // the first code lies before the start position
        {"a*b%c", 1, "a*b%c"},
        {"%%}x", 1, "%x"},
        {"*@", 1, ""},
        {"%*", 1, "%*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string t = c.text;
        StripCodes(t, c.start);
        EXPECT_EQ(t, c.want);
    }
}

TEST(NewLines, RowCountStaysWithinTheTextArea) {
    struct Case {
        const char* name;
        int16_t row, count;
        std::string inputText;
        std::string want;
        int16_t wantRow, wantCol;
        int localNewLines;
    };
    // Row 23 is the last of the text area: the record stays there, and each line end made on it is
    // doubled for the caller, unless the last input was exactly one Enter. From row 22 a count of
    // 3 gives 1 + 2 + 2 = 5 line ends, while the local screen gets just the 3 asked for.
    const Case cases[] = {
        {"none", 10, 0, "", "", 10, 40, 0},
        {"negative", 10, -2, "", "", 10, 40, 0},
        {"one", 10, 1, "", "\r\n", 11, 1, 1},
        {"three", 5, 3, "", "\r\n\r\n\r\n", 8, 1, 3},
        {"on row 23 the caller's screen gets one more", 23, 1, "", "\r\n\r\n", 23, 1, 1},
        {"not after a lone Enter", 23, 1, "\r", "\r\n", 23, 1, 1},
        {"only a lone Enter counts", 23, 1, "\r\r", "\r\n\r\n", 23, 1, 1},
        {"past the end from row 22", 22, 3, "", "\r\n\r\n\r\n\r\n\r\n", 23, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.door.rec.cursorRow = c.row;
        rig.door.rec.cursorCol = 40;
        rig.door.rec.inputText = c.inputText;
        NewLines(rig.door, c.count);
        EXPECT_EQ(Joined(rig.line.writes()), c.want);
        // All line ends of a call share one write, and a count of 0 or less makes none.
        EXPECT_LE(rig.line.writes().size(), 1u);
        EXPECT_EQ(rig.door.rec.cursorRow, c.wantRow);
        EXPECT_EQ(rig.door.rec.cursorCol, c.wantCol);
        // Every entry in this log is a line end, so its size is their number.
        EXPECT_EQ(static_cast<int>(rig.console.log().size()), c.localNewLines);
    }
}

TEST(NewLines, LocalModeEndsOnlyTheLocalLine) {
    Rig rig;
    rig.door.rec.localMode = 1;
    // On this row a remote caller would get a doubled line end; the local screen must still get
    // one.
    rig.door.rec.cursorRow = 23;
    NewLines(rig.door, 1);
    EXPECT_TRUE(rig.line.writes().empty());
    EXPECT_EQ(rig.console.log(), std::vector<std::string>{"newline"});
    EXPECT_EQ(rig.door.rec.cursorRow, 23);
}

TEST(ClearScreen, FoldsTheBackgroundAndClearsBothScreens) {
    struct Case {
        int16_t bg, folded;
        std::string want;
    };
    // The background is reduced to its remainder by 8: 20 becomes 4 and 31 becomes 7. A negative
    // one such as -3 is left as it is and shown as black. DisplayText differs: there a background
    // of 9 falls back to black instead of becoming 1.
    const Case cases[] = {
        {9, 1, "\x1b[1;37;44m\x1b[2J\x1b[H"},  {40, 0, "\x1b[1;37;40m\x1b[2J\x1b[H"},
        {-3, -3, "\x1b[1;37;40m\x1b[2J\x1b[H"}, {20, 4, "\x1b[1;37;41m\x1b[2J\x1b[H"},
        {31, 7, "\x1b[1;37;47m\x1b[2J\x1b[H"},  {32, 0, "\x1b[1;37;40m\x1b[2J\x1b[H"},
        {6, 6, "\x1b[1;37;43m\x1b[2J\x1b[H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bg);
        Rig rig;
        rig.door.rec.cursorRow = 12;
        rig.door.rec.cursorCol = 30;
        // The call takes the variable by reference and writes the folded value back, so it needs a
        // copy that can change.
        int16_t bg = c.bg;
        ClearScreen(rig.door, bg);
        EXPECT_EQ(bg, c.folded);
        EXPECT_EQ(rig.line.writes(), std::vector<std::string>{c.want});
        // The local screen gets the same bytes as the caller, after a cursor move and followed by
        // a line end. Later entries are not compared, as the status line may add its own.
        EXPECT_EQ(Head(rig.console.log(), 3),
                  (std::vector<std::string>{"cursor 1,1", "write " + c.want, "newline"}));
        EXPECT_EQ(rig.door.rec.cursorRow, 1);
        EXPECT_EQ(rig.door.rec.cursorCol, 1);
    }
}

TEST(ClearScreen, PlainCallerGetsAFormFeedAndTheLocalWindowIsCleared) {
    Rig rig;
    rig.door.rec.ansiTerminal = 0;
    rig.door.rec.cursorRow = 9;
    int16_t bg = 1;
    ClearScreen(rig.door, bg);
    EXPECT_EQ(rig.line.writes(), std::vector<std::string>{"\f"});
    EXPECT_EQ(Head(rig.console.log(), 2), (std::vector<std::string>{"cursor 1,1", "clear"}));
    EXPECT_EQ(rig.door.rec.cursorRow, 1);
}

TEST(ClearScreen, RipTerminalGetsItsResetLocallyAndColourOffIsWhiteOnBlack) {
    Rig rig;
    rig.door.rec.ripTerminal = 1;
    // Background 4 would be 41 for a colour caller; with colour off it must come out as 40.
    rig.door.rec.ansiMode = 0;
    int16_t bg = 4;
    ClearScreen(rig.door, bg);
    const std::string s = "\x1b[1;37;40m\x1b[2J\x1b[H";
    EXPECT_EQ(rig.line.writes(), std::vector<std::string>{s});
    // The RIP reset goes to the local console ahead of the clear; the caller's line gets the clear
    // alone.
    EXPECT_EQ(Head(rig.console.log(), 5), (std::vector<std::string>{"cursor 1,1", "write !|*",
                                                                   "newline", "write " + s,
                                                                   "newline"}));
}

TEST(ClearScreen, LocalModeSendsNothing) {
    Rig rig;
    rig.door.rec.localMode = 1;
    int16_t bg = 0;
    ClearScreen(rig.door, bg);
    EXPECT_TRUE(rig.line.writes().empty());
}

TEST(SendAnsiMusic, OneWriteWithTheMusicFraming) {
    Rig rig;
    rig.door.rec.ansiTerminal = 0;  // no flag is consulted
    SendAnsiMusic(rig.door, "T120 O3 C");
    // The tune travels between ESC[M and the byte 0E, and the local console is told nothing.
    EXPECT_EQ(rig.line.writes(), std::vector<std::string>{"\x1b[MT120 O3 C\x0e"});
    EXPECT_TRUE(rig.console.log().empty());
}

// The settings by name are the classic call: each row makes both calls on fresh rigs, and
// the line, the local screen and the kit's cursor must come out the same.
TEST(DisplayText, SettingsByNameGiveTheClassicCallsBytes) {
    using Call = void (*)(Door&, std::string_view);
    struct Case {
        const char* name;
        Call classic, byName;
    };
    // Settings left unnamed must equal the classic call's 15 for the foreground and 0 for the
    // rest.
    const Case cases[] = {
        {"nothing named: bright white at the cursor",
         [](Door& d, std::string_view t) { DisplayText(d, t, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0); },
         [](Door& d, std::string_view t) { DisplayText(d, t); }},
        {"colour and line end",
         [](Door& d, std::string_view t) { DisplayText(d, t, 14, 0, 0, 0, 0, 0, 1, 0, 0, 0); },
         [](Door& d, std::string_view t) { DisplayText(d, t, {.fg = 14, .newline = 1}); }},
        {"the pause's centred prompt",
         [](Door& d, std::string_view t) { DisplayText(d, t, 12, 0, 0, 0, 23, 1, 0, 1, 0, 1); },
         [](Door& d, std::string_view t) {
             DisplayText(d, t, {.fg = 12, .row = 23, .col = 1, .centre = 1, .codes = 1});
         }},
        {"every setting",
         [](Door& d, std::string_view t) { DisplayText(d, t, 11, 1, 1, 1, 5, 7, 1, 1, 1, 1); },
         [](Door& d, std::string_view t) {
             // Designated initialisers must follow the order in which the fields are declared, so
             // a new setting has to be named in its declared place.
             DisplayText(d, t, {.fg = 11, .bg = 1, .blink = 1, .beep = 1, .row = 5, .col = 7,
                                .newline = 1, .centre = 1, .caseMode = 1, .codes = 1});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig classic, byName;
        // The text holds both a prefixed code and a bare pair, so a wrong codes setting shows in
        // the bytes.
        c.classic(classic.door, " Press <%}ENTER}> @now@ ");
        c.byName(byName.door, " Press <%}ENTER}> @now@ ");
        // Two empty lists would also be equal, so there must be something to compare.
        ASSERT_FALSE(classic.line.writes().empty());
        EXPECT_EQ(byName.line.writes(), classic.line.writes());
        EXPECT_EQ(byName.console.log(), classic.console.log());
        EXPECT_EQ(byName.door.rec.cursorRow, classic.door.rec.cursorRow);
        EXPECT_EQ(byName.door.rec.cursorCol, classic.door.rec.cursorCol);
    }
    // A text the caller keeps gets the case change written back, as with the classic call.
    Rig rig;
    std::string text = "Mixed";
    DisplayText(rig.door, text, {.caseMode = -1});
    EXPECT_EQ(text, "mixed");
    EXPECT_EQ(Joined(rig.line.writes()), "\x1b[1;1f\x1b[1;37;40mmixed\x1b[0m");
}

}  // namespace
}  // namespace hw

namespace hw {
namespace {

// A caller's own text amid a coloured line: its markers, prefixes and controls are its
// characters, in the colours of the line before it.
TEST(DisplayLiteral, WritesCallerTextAsItIsInTheLastLinesColours) {
    struct Case {
        const char* name;
        std::string_view text;
        const char* want;  ///< the caller's screen after "Hi " and the text
    };
    // Markers and prefixes come through unchanged, while a control character becomes a question
    // mark: ESC and 0C do, but the "[2J" after ESC is plain text and stays. The last literal is
    // split before B because B is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"markers", "Al^Bob@x Doe", "Hi Al^Bob@x Doe"},
        {"a pair and prefixes", "*@x@ %^y^ }z}", "Hi *@x@ %^y^ }z}"},
        {"controls", "A\x1b[2J\x0c" "B", "Hi A?[2J?B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::DisplayRig rig;
        DisplayText(rig.door, "Hi @there@", {.fg = 14, .bg = 1, .row = 3, .col = 1, .codes = 1});
        // "Hi " fills columns 1 to 3. Left alone, the cursor would stand at column 9, after
        // "there".
        rig.door.rec.cursorCol = 4;  // over "there", so the row holds just the two texts
        DisplayLiteral(rig.door, c.text, {.newline = 1});
        EXPECT_EQ(rig.CallerRow(3).substr(0, std::string_view(c.want).size()), c.want);
        // The literal's first character is in the line's own colour (yellow on blue).
        EXPECT_EQ(rig.callerScreen.Cell((3 - 1) * 80 + 3) >> 8, PcAttr(14, 1));
        EXPECT_EQ(rig.door.rec.cursorRow, 4);
    }
}

}  // namespace
}  // namespace hw
