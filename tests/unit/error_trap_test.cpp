// error_trap_test — the error screen, the HNGWRK.ERR line byte for byte, and the end code.
#include "kit/core/session/error_trap.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_rig.h"

namespace hw {
namespace {

struct TrapFixture : test::DoorRig<> {
    // Starts the clock at 14:05:09, from which the times in the expected log lines follow.
    TrapFixture() : DoorRig({.time = {14, 5, 9}}) {}

    // ErrorTrap leaves by throwing DoorEnded. Catching it here turns the end of the door into a
    // code that a test can compare, and a normal return is reported as a failure.
    int Trap(int16_t number, int16_t location) {
        try {
            ErrorTrap(door, number, location);
        } catch (const DoorEnded& e) {
            return e.code;
        }
        ADD_FAILURE() << "ErrorTrap returned";
        return -1;
    }
};

TEST(ErrorTrap, LogLineIsExactAndAppended) {
    TrapFixture f;
    f.dir.Write("HNGWRK.ERR", "earlier line\r\n");
    EXPECT_EQ(f.Trap(53, 30), 0);  // logged after the two-second wait
    // The times depend on a wait slightly under two seconds. About 1.97 s after 14:05:09 is still
    // second 10; another minute and a second wait reach 14:06:12. A full two seconds each time
    // would give 11 and 13.
    f.clock.Advance(60'000);
    EXPECT_EQ(f.Trap(-3, 0), 0);
    EXPECT_EQ(f.dir.Read("HNGWRK.ERR"),
              "earlier line\r\n"
              "Hingework: ERROR #  53  in Line 30  ON 12-22-2026 AT 14:05:10\r\n"
              "Hingework: ERROR # -3  in Line 0  ON 12-22-2026 AT 14:06:12\r\n");
}

TEST(ErrorTrap, CreatesTheLogWhenMissing) {
    TrapFixture f;
    f.Trap(62, 7);
    EXPECT_EQ(f.dir.Read("HNGWRK.ERR"),
              "Hingework: ERROR #  62  in Line 7  ON 12-22-2026 AT 14:05:10\r\n");
}

TEST(ErrorTrap, ALogThatIsAFifoNobodyReadsDoesNotHoldTheEnd) {
    TrapFixture f;
    // Opening a FIFO for writing normally blocks until someone reads it, which would keep the door
    // from ending. Only the end is checked, since no log can be read back.
    ASSERT_EQ(::mkfifo(f.dir.File("HNGWRK.ERR").c_str(), 0644), 0);
    EXPECT_EQ(f.Trap(62, 7), 0);
}

TEST(ErrorTrap, ShowsBannerAndTextLocallyOnly) {
    TrapFixture f;
    int16_t word = 0;
    // The line is opened first so that the checks below can show it being closed by the trap
    // without any change of DTR.
    f.line.Open(1, word, false);
    f.Trap(53, 30);
    EXPECT_EQ(f.console.RowText(20).substr(19, 31), "File not found  Aborting.......");
    EXPECT_EQ(f.console.Cell(19 * 80 + 19) >> 8, 0x8C);  // blinking light red on black
    // "File not found" is 14 characters, so this is the first cell after it, where the colour must
    // already have changed.
    EXPECT_EQ(f.console.Cell(19 * 80 + 19 + 14) >> 8, 0x0F);
    EXPECT_EQ(f.console.bells(), 1);
    // "E" of the banner: its top row is 0xFE, seven cells from column 20.
    EXPECT_EQ(f.console.RowText(8).substr(19, 8), "####### ");
    EXPECT_EQ(f.console.Cell(7 * 80 + 19) >> 8, 207);
    EXPECT_EQ(f.line.output(), "");
    EXPECT_FALSE(f.line.IsOpen());  // released, never hung up
    EXPECT_TRUE(f.line.dtrChanges().empty());
}

TEST(ErrorTrap, WaitsTwoSecondsOrUntilAKey) {
    {
        TrapFixture f;
        int64_t start = f.clock.NowMs();
        f.Trap(5, 1);
        // The range allows the wait to end up to 30 ms early but not to run past two seconds.
        EXPECT_GE(f.clock.NowMs() - start, 1970);
        EXPECT_LE(f.clock.NowMs() - start, 2000);
    }
    {
        TrapFixture f;
        // A key already waiting ends the wait before any time passes on the clock.
        f.console.InjectKey("x");
        int64_t start = f.clock.NowMs();
        f.Trap(5, 1);
        EXPECT_EQ(f.clock.NowMs() - start, 0);
    }
}

TEST(ErrorText, KnownStructuralAndUndefinedNumbers) {
    struct Case {
        int16_t number;
        const char* want;
    };
    // 8 is answered with the same fallback as 0 and 100, so a gap inside the range of known
    // numbers has to be handled like a number outside it.
    const Case cases[] = {{53, "File not found"},     {62, "Input Past End"},
                          {75, "Path/File access error"}, {8, "Undefined error"},
                          {100, "Undefined error"},   {0, "Undefined error"}};
    for (const Case& c : cases) EXPECT_EQ(ErrorText(c.number), c.want) << c.number;
    // These numbers need a text of their own, but its wording is left open.
    for (int16_t n : {1, 3, 4, 26, 29, 30, 50}) EXPECT_NE(ErrorText(n), "Undefined error") << n;
}

}  // namespace
}  // namespace hw
