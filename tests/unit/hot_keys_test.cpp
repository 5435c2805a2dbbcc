// Sysop keys: the table, acting only on keys from the local keyboard.
#include "kit/console/hot_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kit/console/input_line.h"
#include "kit/console/status_lines.h"
#include "tests/support/door_rig.h"

namespace hw::test {
namespace {

// Drives the sysop key handler by placing a key code in the record and dispatching it, then checks
// the record, the two status rows and the handler's answer. This helper stands for keys that must
// not end the caller's answer, so it expects false; the ESC cases set the code themselves because
// they may expect true. The last tests go through the line input instead, to show which side a key
// must come from before it acts at all.
void Press(ConsoleDoor& d, int code) {
    d.door.rec.lastKeyCode = static_cast<int16_t>(code);
    EXPECT_FALSE(DispatchHotKey(d.door));
}

TEST(DispatchHotKey, TimeAndLevelKeysShowAtOnce) {
    struct Case {
        const char* name;
        int code;
        int presses;
        int16_t adjust;
        int32_t level;
        std::string row25;  // at column 15
    };
    // One press moves the time by 5 minutes or the level by 1. Up gives time, which is stored as a
    // negative adjust: three presses make -15, and the caller has 15 minutes more.
    const Case cases[] = {
        {"up three times", 0x4800, 3, -15, 0, "Sec(0)=0"},
        {"down", 0x5000, 1, 5, 0, "Sec(0)=0"},
        {"left below zero", 0x4B00, 1, 0, -1, "Sec(0)=-1"},
        {"right", 0x4D00, 2, 0, 2, "Sec(0)=2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.door.rec.minutesLeft = 60;
        UpdateStatusLine(d.door);
        // Taken just before the presses, so the checks below measure the change the keys make.
        const int before = d.door.rec.minutesRemaining;
        for (int i = 0; i < c.presses; ++i) Press(d, c.code);
        EXPECT_EQ(d.door.rec.sysopTimeAdjust, c.adjust);
        EXPECT_EQ(d.door.rec.securityLevel, c.level);
        EXPECT_EQ(d.door.rec.minutesRemaining, before - c.adjust);
        // Nothing redraws the row between the key and this check, so the key itself has to.
        EXPECT_EQ(d.TextAt(25, 15, c.row25.size()), c.row25);
        // stoi skips leading blanks and stops at the first character that is not a digit, so the
        // number's alignment in its four columns does not matter.
        EXPECT_EQ(std::stoi(d.TextAt(25, 70, 4)), before - c.adjust);
    }
}

// A sysop who holds an arrow key down long enough reaches the end of the number: the value
// stays there instead of turning round to the other end (all time taken instead of given).
TEST(DispatchHotKey, TimeAndLevelKeysStopAtTheEndsOfTheirNumbers) {
    struct Case {
        const char* name;
        int code;
        int16_t adjust;
        int32_t level;
        int16_t wantAdjust;
        int32_t wantLevel;
    };
    // Each time case starts less than one step from the end: -32766 - 5 would be -32771, below the
    // 16-bit minimum of -32768, and 32765 + 5 would pass 32767. The level cases start exactly at
    // the end, where one more step would overflow.
    const Case cases[] = {
        {"up at the most time given", 0x4800, -32766, 0, -32768, 0},
        {"down at the most time taken", 0x5000, 32765, 0, 32767, 0},
        {"left at the lowest level", 0x4B00, 0, INT32_MIN, 0, INT32_MIN},
        {"right at the highest level", 0x4D00, 0, INT32_MAX, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.door.rec.sysopTimeAdjust = c.adjust;
        d.door.rec.securityLevel = c.level;
        Press(d, c.code);
        EXPECT_EQ(d.door.rec.sysopTimeAdjust, c.wantAdjust);
        EXPECT_EQ(d.door.rec.securityLevel, c.wantLevel);
    }
    ConsoleDoor d;
    d.door.rec.minutesLeft = 60;
    d.door.rec.sysopTimeAdjust = -32766;
    Press(d, 0x4800);
    // 60 minutes plus 32768 given is more than 16 bits hold, so the remaining time has to be
    // limited as well as the adjust. A wrap in either would leave the caller with little or
    // nothing.
    EXPECT_GT(d.door.rec.minutesRemaining, 30000) << "the caller keeps the time given";
}

TEST(DispatchHotKey, SwitchKeysFlipAndShowTheHelp) {
    struct Case {
        int code;
        // A pointer to member lets one test body work on three different flags. In rec.*c.field
        // the c.field part is taken first and then applied to the record.
        Flag CallerRecord::*field;
        int col;  // of the Y/N mark on row 25
    };
    for (const Case& c : {Case{0x3D00, &CallerRecord::printerOn, 12},
                          Case{0x3E00, &CallerRecord::pageBell, 24},
                          Case{0x4100, &CallerRecord::callerAlarm, 47}}) {
        SCOPED_TRACE(c.col);
        ConsoleDoor d;
        d.door.rec.*c.field = 0;
        UpdateStatusLine(d.door);
        Press(d, c.code);
        // On is stored as -1 and off as 0.
        EXPECT_EQ(d.door.rec.*c.field, -1);
        EXPECT_EQ(d.door.rec.helpLineShown, 1);
        EXPECT_EQ(d.TextAt(25, c.col, 1), "Y");
        // Pressed again while the help shows: flipped back and the help shown again.
        Press(d, c.code);
        EXPECT_EQ(d.door.rec.*c.field, 0);
        EXPECT_EQ(d.door.rec.helpLineShown, 1);
        EXPECT_EQ(d.TextAt(25, c.col, 1), "N");
        // Any value that is not -1 counts as off.
        d.door.rec.*c.field = 1;
        Press(d, c.code);
        EXPECT_EQ(d.door.rec.*c.field, -1);
    }
}

TEST(DispatchHotKey, NodeFlagKeysOnlyUnderPcboardFiles) {
    struct Case {
        const char* name;
        int16_t kind;
        std::string start;
        int code;
        std::string want;
    };
    // A key pressed while its own letter is set clears it to a blank; pressed while the other
    // letter is set, it replaces that letter. Kinds 1 and 2 react, while kind 3 must leave the
    // flag as it was.
    const Case cases[] = {
        {"ALT-X under DOOR.SYS", 3, " ", 0x2D00, " "},
        {"ALT-N under DOOR.SYS", 3, " ", 0x3100, " "},
        {"ALT-X sets X", 1, " ", 0x2D00, "X"},
        {"ALT-X clears X", 1, "X", 0x2D00, " "},
        {"ALT-X from N", 2, "N", 0x2D00, "X"},
        {"ALT-N sets N", 2, " ", 0x3100, "N"},
        {"ALT-N from X", 1, "X", 0x3100, "N"},
        {"ALT-N clears N", 1, "N", 0x3100, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.door.rec.dropFileKind = c.kind;
        d.door.rec.sysopNextFlag = c.start;
        Press(d, c.code);
        EXPECT_EQ(d.door.rec.sysopNextFlag, c.want);
        if (c.kind == 1 || c.kind == 2) {
            EXPECT_EQ(d.TextAt(24, 74, 1), c.want);
        } else {
            EXPECT_EQ(d.console.RowText(24), std::string(80, ' ')) << "not even redrawn";
        }
    }
}

TEST(DispatchHotKey, DisplayKeyDarkensAndRestoresTheLocalScreen) {
    ConsoleDoor d;
    // Puts text on the bottom rows first, so the blank screen checked below is the key's doing
    // there too.
    UpdateStatusLine(d.door);
    d.console.Write("door text");
    Press(d, 0x4300);
    EXPECT_EQ(d.door.rec.localDisplay, 0);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(d.console.RowText(row), std::string(80, ' '));
    EXPECT_FALSE(d.console.CursorVisible());
    UpdateStatusLine(d.door);  // draws nothing while dark
    EXPECT_EQ(d.console.RowText(25), std::string(80, ' '));

    Press(d, 0x4300);
    EXPECT_EQ(d.door.rec.localDisplay, -1);
    EXPECT_EQ(d.TextAt(25, 60, 9), "HOME=Help");
    EXPECT_EQ(d.console.RowText(1), std::string(80, ' ')) << "rows 1-23 wait for new output";
    // The scrolling window must end at row 23 again, or new door output would run over the status
    // lines on rows 24 and 25.
    EXPECT_EQ(d.console.Screen().WindowBottom(), 23);
}

TEST(DispatchHotKey, KeysWithoutMeaningHereDoNothing) {
    struct Case {
        const char* name;
        int code;
        int16_t chatActive;
        bool endsAnswer;
    };
    // ESC with a chat active is the one case that answers true, which tells the input to end the
    // line.
    const Case cases[] = {
        {"ESC outside a chat", 27, 0, false}, {"ESC in a chat", 27, 1, true},
        {"F10 inside a chat", 0x4400, 1, false}, {"F6", 0x4000, 0, false},
        {"F1", 0x3B00, 0, false},          {"a printable key", 'a', 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleDoor d;
        d.door.rec.chatActive = c.chatActive;
        d.console.Write("kept");
        // A copy of the whole record, taken before the key code is stored, gives the values that
        // must not move.
        const CallerRecord before = d.door.rec;
        d.door.rec.lastKeyCode = static_cast<int16_t>(c.code);
        EXPECT_EQ(DispatchHotKey(d.door), c.endsAnswer);
        EXPECT_EQ(d.TextAt(1, 1, 4), "kept");
        EXPECT_EQ(d.line.output(), "");
        EXPECT_EQ(d.door.rec.sysopTimeAdjust, before.sysopTimeAdjust);
        EXPECT_EQ(d.door.rec.chatActive, before.chatActive);
        EXPECT_EQ(d.door.rec.localDisplay, before.localDisplay);
    }
}

TEST(DispatchHotKey, EndKeyEndsTheDoor) {
    ConsoleDoor d;
    d.console.InjectKey(Key(0x42));  // F8
    // Run answers false when the door ended instead of returning from the call.
    EXPECT_FALSE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 0, "", 11, 0, 0, 0, 1); }));
    // The key was already waiting, so it has to be acted on before the input sleeps for the first
    // time.
    EXPECT_EQ(d.clock.waits, 0);
}

// The caller's terminal sends its arrows and function keys as escape sequences (or a NUL
// and a scan code); none of them is a sysop key.
TEST(DispatchHotKey, CallersKeysNeverAct) {
    ConsoleDoor d;
    // Under kind 1 the node flag keys are live, so the untouched flag below shows that the bytes
    // were refused for their source, not for the drop file.
    d.door.rec.dropFileKind = 1;
    // The length is needed because the text contains NULs. After each NUL comes a scan code that
    // would act from the local keyboard: H is 0x48 (up), D is 0x44 (F10), 0x2D is ALT-X and 0x43
    // switches the display.
    d.line.Feed(std::string("\x1b[A\x1b[B\x1bOP\0H\0D\0\x2d\0\x43", 17));
    d.clock.AtSecond(1, [&] { d.line.Feed("\r"); });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 10, 0, 0, "", 11, 0, 0, 0, 1); }));
    EXPECT_EQ(d.door.rec.sysopTimeAdjust, 0);
    EXPECT_EQ(d.door.rec.chatActive, 0);
    EXPECT_EQ(d.door.rec.localDisplay, -1);
    EXPECT_EQ(d.door.rec.sysopNextFlag, "");
    EXPECT_EQ(d.door.rec.helpLineShown, 0);
    // ESC and NUL are dropped and the printable bytes after them stay as ordinary typing, so 17
    // bytes leave 10 characters.
    EXPECT_EQ(d.door.rec.inputText, "[A[BOPHD-C");
}

}  // namespace
}  // namespace hw::test
