// Compact output: the caller's screen, fed the compact bytes, shows cell for cell what it
// shows when fed the exact bytes, over echoes, wraps, menu redraws, colour changes, clears
// and output the kit did not build; and the mode the setting and connect speed choose.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kit/console/input_line.h"
#include "kit/display/display.h"
#include "kit/serial/caller_screen.h"
#include "kit/serial/serial.h"
#include "tests/support/door_rig.h"

namespace hw::test {
namespace {

using Steps = std::function<void(Door&, ScriptedLine&)>;

// The texts jump about the screen: the title is centred on row 1, the items go to rows 3 to 5 (k +
// 2), each with a marker pair, and the prompt at row 23, column 12 has no line end, so an answer
// is echoed right after it.
void Menu(Door& d) {
    int16_t bg = 0;
    ClearScreen(d, bg);
    DisplayText(d, "Lantern Hall", 14, 1, 0, 0, 1, 1, 1, 1, 0, 0);
    for (int k = 1; k <= 3; ++k) {
        DisplayText(d, " " + std::to_string(k) + " @Door@ number " + std::to_string(k), 13, 0, 0, 0,
                    static_cast<int16_t>(k + 2), 1, 0, 0, 0, 1);
    }
    DisplayText(d, "WHICH?(Q to quit)", 13, 0, 0, 0, 23, 12, 0, 0, 0, 0);
}

// The keys are queued before InputLine reads, so each string must end in \r to finish the answer;
// echoFg is the colour the typed keys are echoed in.
void Answer(Door& d, ScriptedLine& line, std::string_view keys, int16_t echoFg = 12) {
    line.Feed(keys);
    InputLine(d, 0, 0, echoFg, 0, 0, "", 13, 0, 0, 0, 1);
}

struct Case {
    const char* name;
    Steps steps;
};

const Case kCases[] = {
    {"echo of a typed answer, backspace and enter",
     [](Door& d, ScriptedLine& l) {
         Menu(d);
         Answer(d, l, "hel\blo\r");
         Answer(d, l, "x\r", 10);  // another echo colour on the next row
     }},
    {"a long answer wraps at the margin, and backspaces back over the wrap",
     [](Door& d, ScriptedLine& l) {
         // "Say:" takes columns 1 to 4, which leaves 76 cells on the row. The 70 w's and the 19
         // characters after them make 89, so the typing has to run over the margin.
         DisplayText(d, "Say:", 15, 0, 0, 0, 20, 1, 0, 0, 0, 0);
         Answer(d, l, std::string(70, 'w') + " wrapped words here\b\b\b\b\b\b\b\b\b\b\b\b\b\bon\r");
     }},
    {"colour changes, blink and marker pairs on one row",
     [](Door& d, ScriptedLine&) {
         DisplayText(d, "dark ", 4, 0, 0, 0, 5, 1, 0, 0, 0, 0);
         DisplayText(d, "blinks ", 4, 0, 1, 0, 0, 0, 0, 0, 0, 0);
         // Colour sequences add up on a terminal until a reset: one that sets bold does not end a
         // blink. With the previous text's closing reset left out, this text must still lose the
         // blink, and the next one the bold.
         DisplayText(d, "bold after blink ", 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
         DisplayText(d, "blink after bold ", 4, 0, 1, 0, 0, 0, 0, 0, 0, 0);
         DisplayText(d, "bright blink ", 12, 2, 1, 0, 0, 0, 0, 0, 0, 0);
         DisplayText(d, "after ", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
         DisplayText(d, "same ", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
         DisplayText(d, "a *~run~ and %{blink{", 7, 0, 0, 0, 0, 0, 1, 0, 0, 1);
     }},
    {"clears in a colour, then text and line ends that scroll",
     [](Door& d, ScriptedLine&) {
         int16_t bg = 4;
         ClearScreen(d, bg);
         DisplayText(d, "on the cleared screen", 5, 0, 1, 0, 0, 0, 1, 0, 0, 0);
         // With the line end of the text before, that makes 26, more than the screen has rows, so
         // it scrolls and the two views must also agree on the rows that come in.
         for (int k = 0; k < 25; ++k) DisplayText(d, "line " + std::to_string(k), 11, 0, 0, 0, 0, 0, 1, 0, 0, 0);
         bg = 0;
         ClearScreen(d, bg);
         DisplayText(d, "x", 15, 0, 0, 0, 0, 0, 0, 0, 0, 0);
     }},
    {"output the kit did not build: raw bytes, a probe, text with its own controls",
     [](Door& d, ScriptedLine&) {
         DisplayText(d, "before", 12, 0, 0, 0, 2, 1, 0, 0, 0, 0);
         // By the kit's count "before" ends at row 2, column 7, while these bytes leave the
         // caller's cursor at row 10, column 13, blinking on blue. The next text therefore needs
         // both its move and its colour, whatever was known earlier.
         SerialWrite(d, "\x1b[10;10H\x1b[5;44mraw");
         DisplayText(d, "after", 12, 0, 0, 0, 0, 0, 0, 0, 0, 0);
         DisplayText(d, "after", 12, 0, 0, 0, 3, 1, 0, 0, 0, 0);
         DisplayText(d, "tab\there", 12, 0, 0, 0, 0, 0, 0, 0, 0, 0);
         DisplayText(d, "next", 12, 0, 0, 0, 0, 0, 0, 0, 0, 0);
         // Ends with the cursor at column 79, so the 13 characters that follow cross the right
         // margin.
         DisplayText(d, std::string(78, '='), 6, 0, 0, 0, 6, 1, 0, 0, 0, 0);
         DisplayText(d, "at the margin", 6, 0, 0, 0, 0, 0, 0, 0, 0, 0);
     }},
    {"PC glyphs above 127 in text and echo, one cell each",
     [](Door& d, ScriptedLine& l) {
         DisplayText(d, "\xc9\xcd\xcd\xbb caf\x82", 11, 0, 0, 0, 4, 1, 0, 0, 0, 0);
         DisplayText(d, "\xb3", 11, 0, 0, 0, 4, 11, 0, 0, 0, 0);
         DisplayText(d, "Name?", 14, 0, 0, 0, 6, 1, 0, 0, 0, 0);
         // The literal is split because b is a hex digit and would otherwise join the \x82 escape.
         Answer(d, l, "a\x82" "b\r");
     }},
    {"a caller without colour",
     [](Door& d, ScriptedLine& l) {
         d.rec.ansiMode = 0;
         Menu(d);
         Answer(d, l, "ab\bc\r");
     }},
};

// Both rigs run the same steps and differ in the compact flag, which is set before the steps send
// anything. SameView gives the verdict; the loop after it stops at the first differing cell and
// names its row and column. The sizes may be equal, since a case need not leave anything to save.
TEST(CompactOutput, CallerScreenIsCellForCellWhatExactOutputGives) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DisplayRig exact, compact;
        compact.door.callerScreen.compact = true;
        c.steps(exact.door, exact.line);
        c.steps(compact.door, compact.line);
        EXPECT_TRUE(compact.callerScreen.SameView(exact.callerScreen));
        for (int row = 1; row <= 25; ++row) {
            for (int col = 1; col <= 80; ++col) {
                ASSERT_EQ(compact.callerScreen.AttrAt(row, col), exact.callerScreen.AttrAt(row, col))
                    << row << "," << col;
                ASSERT_EQ(compact.callerScreen.CharAt(row, col), exact.callerScreen.CharAt(row, col))
                    << row << "," << col;
            }
        }
        EXPECT_LE(compact.line.output().size(), exact.line.output().size());
        // The local screen is the same in both modes: it always gets the exact bytes.
        EXPECT_TRUE(compact.console.Screen().SameView(exact.console.Screen()));
    }
}

TEST(CompactOutput, AKeyEchoedAtTheCursorInTheColourInEffectIsTheKeyAlone) {
    DisplayRig rig;
    rig.door.callerScreen.compact = true;
    int16_t bg = 0;
    ClearScreen(rig.door, bg);
    DisplayText(rig.door, "Name?", 14, 0, 0, 0, 5, 1, 0, 0, 0, 0);
    rig.line.Feed("ab");
    rig.line.ClearOutput();
    rig.line.Feed("\r");
    // The prompt leaves the cursor at column 6, where the echo begins, so no move is due. Echo
    // colour 12 is 1;31;40 and the prompt's 14 is 1;33;40, hence one colour sequence before the a.
    InputLine(rig.door, 0, 0, 12, 0, 0, "", 14, 0, 0, 0, 1);
    // The first key moves the colour; the second is one byte; Enter pays the left-out reset.
    EXPECT_EQ(rig.line.output(), "\x1b[1;31;40ma" "b" "\x1b[0m\r\n");
}

// A UTF-8 caller gets each of these bytes as one character (kit/serial/caller_charset.h):
// after them the cursor is known as after ASCII text of the same length, and a move to
// where it is is left out.
TEST(CompactOutput, TheCursorIsKnownAfterPcGlyphs) {
    std::string after[2];
    int k = 0;
    for (std::string_view text : {"abc", "\xc9\xcd\xbb"}) {
        DisplayRig rig;
        rig.door.callerScreen.compact = true;
        DisplayText(rig.door, text, 14, 0, 0, 0, 5, 1, 0, 0, 0, 0);
        rig.line.ClearOutput();
        DisplayText(rig.door, "x", 14, 0, 0, 0, 5, 4, 0, 0, 0, 0);
        after[k++] = rig.line.output();
    }
    EXPECT_EQ(after[1], after[0]);
    // Equal outputs would also pass if both held the move, so its absence is checked too. Three
    // characters from column 1 leave the cursor at column 4, just where the x goes.
    EXPECT_EQ(after[1].find("\x1b[5;4f"), std::string::npos) << after[1];
}

TEST(CompactOutput, ChildProgramGetsTheLineInTheResetColour) {
    DisplayRig rig;
    rig.door.callerScreen.compact = true;
    int16_t bg = 0;
    ClearScreen(rig.door, bg);
    DisplayText(rig.door, "menu", 14, 0, 0, 0, 5, 1, 0, 0, 0, 0);
    DisplayText(rig.door, "more", 14, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    rig.line.ClearOutput();
    // The reset left out after the two texts is all that is owed here, so the handover sends just
    // that.
    HandCallerScreenOver(rig.door);
    EXPECT_EQ(rig.line.output(), "\x1b[0m");
    rig.line.ClearOutput();
    // Nothing is known afterwards: the next text moves the cursor and sets its colour again.
    DisplayText(rig.door, "back", 14, 0, 0, 0, 5, 5, 0, 0, 0, 0);
    EXPECT_EQ(rig.line.output(), "\x1b[5;5f\x1b[1;33;40mback\x1b[0m");
}

TEST(CompactOutput, AutoIsCompactOnlyForANumericSpeedBelow9600) {
    struct ModeCase {
        const char* setting;
        const char* speed;
        bool compact;
    };
    // The speed decides for auto, in either letter case, and for a setting that is not recognised.
    // It must be digits throughout, from 1 to 9599: "2400 ARQ" and "0" give exact output. The
    // settings exact and compact override the speed, so compact holds even for LOCAL.
    const ModeCase cases[] = {
        {"", "2400", true},        {"auto", "1", true},      {"AUTO", "9599", true},
        {"", "9600", false},       {"", "33600", false},     {"", "0", false},
        {"", "LOCAL", false},      {"", "", false},          {"", "2400 ARQ", false},
        {"exact", "2400", false},  {"compact", "38400", true}, {"compact", "LOCAL", true},
        {"nonsense", "1200", true},
    };
    for (const ModeCase& m : cases) {
        EXPECT_EQ(CompactOutputWanted(m.setting, m.speed), m.compact) << m.setting << " " << m.speed;
    }
}

}  // namespace
}  // namespace hw::test
