/*
 * Checks the pause prompts as the caller receives them, byte for byte, and what they leave behind
 * on both screens. Each test sets the cursor and terminal mode in the door record, queues the key
 * before the call because the prompt waits for it, and then compares the line output, the screen
 * rows and the record. ANSI callers get a prompt on row 23 that is wiped afterwards; plain callers
 * get it as running text that stays.
 */
#include "kit/display/pauses.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/display/display.h"
#include "tests/support/door_rig.h"

namespace hw {
namespace {

using test::DisplayRig;

// ENTER is set off by a reset, a bright white sequence and then a blinking one. The reset after it
// stops the blinking from running on into the rest of the prompt.
const std::string kAnsiPressPrompt =
    "\x1b[23;26f\x1b[1;31;40m Press <\x1b[0m\x1b[1;37;40m\x1b[5;37;40mENTER\x1b[0m"
    "\x1b[1;31;40m> to Continue \x1b[0m";
// A plain caller's cursor cannot be addressed, so leading blanks do the centring.
const std::string kPlainPressPrompt = std::string(27, ' ') + " Press <ENTER> to Continue ";
const std::string kPlainContinuePrompt =
    std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit";

// Puts a line of text on both screens at row, column 1.
void Put(DisplayRig& rig, int16_t row, std::string_view text) {
    DisplayText(rig.door, text, 7, 0, 0, 0, row, 1, 0, 0, 0, 0);
}

TEST(PressEnter, AnsiPromptIsWipedAndTheCursorPutBack) {
    DisplayRig rig;
    Put(rig, 22, "row 22 stays");
    // A position away from row 23 shows that the cursor is really put back and not just left where
    // the prompt was drawn.
    rig.door.rec.cursorRow = 10;
    rig.door.rec.cursorCol = 5;
    // This forgets only the recorded bytes. The caller's screen keeps its rows, which is why row
    // 22 can still be checked below.
    rig.line.ClearOutput();
    rig.line.Feed("x\r");  // typed text is neither shown nor of interest
    PressEnter(rig.door);
    EXPECT_NE(rig.line.output().find(kAnsiPressPrompt), std::string::npos);
    EXPECT_EQ(rig.line.output().find("x"), std::string::npos);
    EXPECT_EQ(rig.CallerRow(23), "");
    EXPECT_EQ(rig.LocalRow(23), "");
    // Neither screen scrolled.
    EXPECT_EQ(rig.CallerRow(22), "row 22 stays");
    EXPECT_EQ(rig.LocalRow(22), "row 22 stays");
    EXPECT_EQ(rig.door.rec.cursorRow, 10);
    EXPECT_EQ(rig.door.rec.cursorCol, 5);
    EXPECT_EQ(rig.door.rec.skipNewLine, 0);  // taken by the line input, no line end sent
}

TEST(PressEnter, AnsiCallerOnTheLastRowScrollsFirst) {
    DisplayRig rig;
    Put(rig, 23, "last row");
    rig.line.ClearOutput();
    rig.line.Feed("\r");
    PressEnter(rig.door);
    // A search with rfind from position 0 succeeds only at the very start, so the two line ends
    // must come before anything else.
    EXPECT_EQ(rig.line.output().rfind("\r\n\r\n", 0), 0u);
    // The old text has moved from row 23 to row 22, which frees the last row for the prompt and
    // its wiping.
    EXPECT_EQ(rig.LocalRow(22), "last row");
    EXPECT_EQ(rig.LocalRow(23), "");
    EXPECT_EQ(rig.door.rec.cursorRow, 23);
    EXPECT_EQ(rig.door.rec.cursorCol, 1);
}

TEST(PressEnter, PlainCallerGetsOneLineEndAndThePromptStays) {
    for (int16_t row : {10, 23}) {
        SCOPED_TRACE(row);
        DisplayRig rig;
        rig.door.rec.ansiTerminal = 0;
        rig.door.rec.cursorRow = row;
        rig.door.rec.cursorCol = 5;
        rig.line.Feed("\r");
        PressEnter(rig.door);
        const std::string lineEnd = row == 23 ? "\r\n\r\n" : "\r\n";  // row 23 scrolls the caller
        EXPECT_EQ(rig.line.output(), lineEnd + kPlainPressPrompt);
        EXPECT_EQ(rig.door.rec.cursorRow, row == 23 ? 23 : row + 1);
        // The prompt is 27 blanks and 27 characters, so the cursor ends in column 55. Nothing is
        // wiped or put back for a plain caller.
        EXPECT_EQ(rig.door.rec.cursorCol, 1 + static_cast<int>(kPlainPressPrompt.size()));
    }
}

TEST(PressEnterColor, MarkerAndBlinkChooseTheColouring) {
    DisplayRig a;
    a.door.rec.cursorRow = 4;
    a.line.Feed("\r");
    PressEnterColor(a.door, 12, 0, 1, "}");
    DisplayRig b;
    b.door.rec.cursorRow = 4;
    b.line.Feed("\r");
    PressEnter(b.door);
    // Colour 12 on 0 with blinking and the marker "}" must match PressEnter byte for byte.
    EXPECT_EQ(a.line.output(), b.line.output());

    DisplayRig c;
    c.door.rec.cursorRow = 4;
    c.line.Feed("\r");
    PressEnterColor(c.door, 14, 1, 0, "@");
    // Colour 14 on 1 becomes 1;33;44, since ANSI numbers the colours in another order. With "@"
    // the word ENTER is cyan instead of white, and without blinking the 5;... sequence is absent.
    EXPECT_NE(c.line.output().find("\x1b[23;26f\x1b[1;33;44m Press <\x1b[0m\x1b[1;36;44mENTER\x1b[0m"
                                   "\x1b[1;33;44m> to Continue \x1b[0m"),
              std::string::npos);
    EXPECT_EQ(c.door.rec.cursorRow, 4);
}

TEST(PressEnterColor, PlainCallerOnTheLastRowGetsNoLineEnd) {
    DisplayRig rig;
    rig.door.rec.ansiTerminal = 0;
    rig.door.rec.cursorRow = 23;
    rig.line.Feed("\r");
    PressEnterColor(rig.door, 10, 0, 1, "@");
    // PressEnter sends two line ends from this same row; this variant sends none.
    EXPECT_EQ(rig.line.output(), kPlainPressPrompt);
}

TEST(ContinueOrExit, PlainCallerKeyIsLeftInInputText) {
    struct Case {
        const char* key;
        const char* want;
    };
    // One key ends the wait without ENTER. It is stored in the case it was typed, ENTER itself
    // leaves the text empty, and a key other than E is kept too, so code that reads inputText has
    // to sort these out.
    const Case cases[] = {{"e", "e"}, {"E", "E"}, {"\r", ""}, {"n", "n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        DisplayRig rig;
        rig.door.rec.ansiTerminal = 0;
        rig.door.rec.cursorRow = 10;
        rig.line.Feed(c.key);
        ContinueOrExit(rig.door);
        EXPECT_EQ(rig.door.rec.inputText, c.want);
        // The prompt and its line end, and no line end after the key.
        EXPECT_EQ(rig.line.output(), "\r\n" + kPlainContinuePrompt + "\r\n");
        // Row 10 plus one line end before the prompt and one after it gives 12.
        EXPECT_EQ(rig.door.rec.cursorRow, 12);
    }
}

TEST(ContinueOrExit, AnsiPromptAndWhereTheCursorEnds) {
    struct Case {
        const char* name;
        Flag localMode;
        int16_t wantRow, wantCol;
    };
    // With a caller, the erase before the prompt has already moved the kit's cursor to row 23.
    const Case cases[] = {{"caller connected", 0, 23, 1}, {"local mode", 1, 10, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig;
        rig.door.rec.localMode = c.localMode;
        rig.door.rec.cursorRow = 10;
        rig.door.rec.cursorCol = 5;
        // In local mode the key has to come from the console, not from the line.
        if (c.localMode) rig.console.InjectKey("E");
        else rig.line.Feed("E");
        ContinueOrExit(rig.door);
        EXPECT_EQ(rig.door.rec.inputText, "E");
        EXPECT_EQ(rig.door.rec.cursorRow, c.wantRow);
        EXPECT_EQ(rig.door.rec.cursorCol, c.wantCol);
        EXPECT_EQ(rig.LocalRow(23), "");
        if (!c.localMode) {
            EXPECT_NE(rig.line.output().find(
                          "\x1b[23;19f\x1b[1;31;40m Press (\x1b[0m\x1b[1;37;40m\x1b[5;37;40mENTER"
                          "\x1b[0m\x1b[1;31;40m) to Continue or (\x1b[0m\x1b[1;37;40m\x1b[5;37;40mE"
                          "\x1b[0m\x1b[1;31;40m) to Exit \x1b[0m"),
                      std::string::npos);
            EXPECT_EQ(rig.CallerRow(23), "");
        }
    }
}

}  // namespace
}  // namespace hw
