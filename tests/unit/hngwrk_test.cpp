// hngwrk_test — the time refresh, minute-of-day texts and the small utilities.
#include "kit/core/hngwrk.h"

#include <gtest/gtest.h>

#include "kit/core/font8x8.h"
#include "tests/support/door_rig.h"

namespace hw {
namespace {

// Checks the clock arithmetic and the small helpers against fixed numbers, with a door rig whose
// clock, console and line the tests set by hand. The time tests fill the record, run the refresh
// and read back the derived minutes; others call a helper and look at its result, the screen
// cells, the elapsed time or the input left waiting. Each case gets a rig of its own, so no state
// passes from one to the next.
TEST(RefreshTimes, MidnightAndLimits) {
    struct Case {
        const char* name;
        int nowH, nowM;
        int16_t doorStart, logon, minutesLeft, adjust;
        int16_t current, inDoor, used, remaining;
    };
    // Remaining is minutesLeft - minutes in the door - adjust, so a negative adjust is time given:
    // 30 - 15 + 10 = 25. The result is held between 0 and 32767. A current minute earlier than the
    // door's start gets a day added, 10 + 1440 = 1450. Time since logon crosses midnight
    // separately: with logon at 1435 and now at 5, 10 minutes are used although the door itself
    // started after midnight.
    const Case cases[] = {
        {"same day", 10, 30, 600, 590, 60, 0, 630, 30, 40, 30},
        {"door 23:50, refresh 00:10", 0, 10, 23 * 60 + 50, 23 * 60 + 50, 60, 0, 1450, 20, 20, 40},
        {"logon 23:50, door 23:55, 00:05", 0, 5, 23 * 60 + 55, 23 * 60 + 50, 60, 0, 1445, 10, 15,
         50},
        {"logon 23:55 door after midnight", 0, 5, 1, 23 * 60 + 55, 60, 0, 5, 4, 10, 56},
        {"sysop gave time", 10, 15, 600, 600, 30, -10, 615, 15, 15, 25},
        {"sysop took too much", 10, 15, 600, 600, 30, 40, 615, 15, 15, 0},
        {"exactly used up", 10, 30, 600, 600, 30, 0, 630, 30, 30, 0},
        {"one left", 10, 29, 600, 600, 30, 0, 629, 29, 29, 1},
        {"huge gift held at the limit", 10, 0, 600, 600, 32000, -32000, 600, 0, 0, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 30 seconds show that minutes are cut off, not rounded up.
        test::DoorRig<> rig({.time = {c.nowH, c.nowM, 30}});
        Door& door = rig.door;
        door.rec.doorStartMinute = c.doorStart;
        door.rec.logonMinute = c.logon;
        door.rec.minutesLeft = c.minutesLeft;
        door.rec.sysopTimeAdjust = c.adjust;
        RefreshTimes(door);
        EXPECT_EQ(door.rec.currentMinute, c.current);
        EXPECT_EQ(door.rec.minutesInDoor, c.inDoor);
        EXPECT_EQ(door.rec.minutesUsed, c.used);
        EXPECT_EQ(door.rec.minutesRemaining, c.remaining);
    }
}

TEST(MinuteOfDay, FirstTwoAndLastTwoCharacters) {
    EXPECT_EQ(MinuteOfDay("00:00"), 0);
    EXPECT_EQ(MinuteOfDay("23:59"), 1439);
    EXPECT_EQ(MinuteOfDay("09:05"), 545);
    // The first two characters are "9:", which must still count as 9; taking the last two keeps
    // the minutes right when the hour has one digit.
    EXPECT_EQ(MinuteOfDay("9:05"), 545);
    EXPECT_EQ(MinuteOfDay(""), 0);
}

TEST(SecondsOfDay, FromTheClock) {
    test::DoorRig<> rig({.time = {23, 59, 59}});
    Door& door = rig.door;
    EXPECT_EQ(SecondsOfDay(door), 86399);
    // One second past 23:59:59 starts again at 0 and does not reach 86400.
    rig.clock.Advance(1000);
    EXPECT_EQ(SecondsOfDay(door), 0);
}

TEST(MakeAttribute, PacksColoursAndBlink) {
    struct Case {
        int16_t fg, bg, want;
    };
    // The background goes into bits 4 to 6, and a foreground of 16 or more sets the blink bit,
    // 128. So 31 on 4 is 128 + 4 * 16 + 15 = 207.
    const Case cases[] = {{31, 4, 207}, {28, 0, 0x8C}, {15, 0, 15}, {7, 1, 0x17}, {14, 4, 0x4E}};
    for (const Case& c : cases) {
        // None of the wanted values is -1, so a call that leaves the output untouched fails.
        int16_t attr = -1;
        MakeAttribute(c.fg, c.bg, attr);
        EXPECT_EQ(attr, c.want) << c.fg << "/" << c.bg;
    }
}

TEST(DosVersion, KernelMajorIsAtLeastThree) {
    // The starting values fail both checks below, so the call has to set the two outputs. The
    // result depends on the machine, hence lower bounds instead of exact numbers.
    int16_t major = 0, minor = -1;
    DosVersion(major, minor);
    EXPECT_GE(major, 3);
    EXPECT_GE(minor, 0);
}

TEST(BigLetters, SetBitsWriteFillClearBitsLeaveCells) {
    test::DoorRig<> rig;
    Door& door = rig.door;
    test::SpyConsole& console = rig.console;
    console.PutCell(8, 27, 'z', 0x07);  // a clear bit of "E" row 0 (0xFE): left alone
    BigLetters(door, "EA", "#", 8, 20, 207);
    for (int r = 0; r < 8; ++r)
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 8; ++c) {
                const bool set = kFont8x8[i == 0 ? 69 : 65][r] & (0x80 >> c);
                // Rows and columns count from 1 but cells from 0. Row 8, column 27 is 7 * 80 + 26
                // = 586, the cell that holds the z.
                const uint16_t cell = console.Cell((8 + r - 1) * 80 + 20 + i * 8 + c - 1);
                if (set) {
                    // A cell carries its attribute in the high byte and its character in the low
                    // byte.
                    EXPECT_EQ(cell, (207 << 8) | '#');
                } else {
                    EXPECT_NE(cell & 0xFF, '#');
                }
            }
    EXPECT_EQ(console.Cell(7 * 80 + 26), 0x0700 | 'z');
    BigLetters(door, "\x01", "", 1, 1, 0x1F);  // empty fill draws full blocks
    // 0x7E is 01111110, so the leftmost cell stays blank and the second one is the first to be
    // filled.
    EXPECT_EQ(console.Cell(1), 0x1F00 | 219);  // glyph 1 row 0 is 0x7E
    EXPECT_EQ(console.Cell(0), 0x0720);
}

}  // namespace
}  // namespace hw

namespace hw {
namespace {

using UtilityDoor = test::DoorRig<>;

TEST(WaitSeconds, CountsPcClockTicks) {
    struct Case {
        int16_t n;
        int64_t ms;
    };
    // 18 ticks of 18.2 Hz: 989 ms per second.
    for (const Case& c : {Case{0, 0}, Case{-2, 0}, Case{1, 989}, Case{3, 2967}, Case{5, 4945}}) {
        UtilityDoor u;
        const int64_t start = u.clock.NowMs();
        // Zero and negative counts must return without moving the clock.
        WaitSeconds(u.door, c.n);
        EXPECT_EQ(u.clock.NowMs() - start, c.ms) << c.n;
    }
}

TEST(FlushInput, SerialKeyboardOrBoth) {
    struct Case {
        int16_t which;
        int purges;
        size_t keysLeft;
    };
    // 1 empties the line and leaves the keyboard, 2 does the reverse, and both 0 and 3 empty the
    // two.
    for (const Case& c : {Case{1, 1, 2}, Case{2, 0, 0}, Case{0, 1, 0}, Case{3, 1, 0}}) {
        UtilityDoor u;
        int16_t word = 0;
        u.line.Open(1, word, false);
        u.line.Feed("abc");
        u.console.InjectKey("x");
        // The length is given because the text starts with a NUL. The two bytes count as one key,
        // which is why two keys, not three, are left when the keyboard is spared.
        u.console.InjectKey(std::string("\0\x3B", 2));
        FlushInput(u.door, c.which);
        EXPECT_EQ(u.line.purges(), c.purges) << c.which;
        EXPECT_EQ(u.console.PendingKeys(), c.keysLeft) << c.which;
    }
}

}  // namespace
}  // namespace hw
