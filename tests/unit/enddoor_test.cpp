// enddoor_test — how a door ends: goodbye lines to ANSI and plain callers, exit codes, the
// hang-up sequence, local test mode and the log line of an unresolved application error.
#include <gtest/gtest.h>

#include "kit/console/text_screen.h"
#include "kit/core/hngwrk.h"
#include "tests/support/door_rig.h"
#include "kit/core/session/end_door.h"
#include "kit/core/session/start_door.h"

namespace hw {
namespace {

using test::SessionDoor;

// A remote door on DOOR.SYS, started for real.
struct EndFixture : SessionDoor {
    // The map replaces lines of the default DOOR.SYS by number, for example {{2, "LOCAL"}}. Both
    // files and the arguments have to exist before StartDoor runs, because it finds the caller
    // through them.
    EndFixture(const std::map<int, std::string>& doorSys = {}) {
        WriteDoorSys(doorSys);
        // The blanks around the board name are deliberate: the goodbye text below expects "Lantern
        // BBS" without them.
        WriteConfig({dir.File("DOOR.SYS"), " Lantern BBS ", "Ada", "Byron"});
        SetArgs({dir.File("DOOR.CFG")});
        rec().doorTitle = "Lanternhall";
        rec().inactivitySeconds = 240;
        int code = Run([&] { StartDoor(door); });
        // EXPECT is needed here because the ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_EQ(code, 0);
        // Drops what the start sent, so that output() holds only the bytes of the ending.
        line.ClearOutput();
    }
    int End(std::string_view how) {
        return Run([&] { EndDoor(door, how); });
    }
};

TEST(EndDoor, ExitCodes) {
    struct Case {
        int16_t kind;
        const char* how;
        int code;
        bool hangUp;
    };
    // Only G, in either case, hangs up. Anything else, including "YES" and an empty string, ends
    // with 0. The hang-up code is 1 for kinds 4 and 8 and 62 for the other kinds listed.
    const Case cases[] = {
        {3, "G", 62, true}, {3, "g", 62, true}, {3, "Y", 0, false},  {3, "y", 0, false},
        {3, "N", 0, false}, {3, "YES", 0, false}, {3, "", 0, false}, {4, "G", 1, true},
        {8, "G", 1, true},  {4, "N", 0, false}, {5, "G", 62, true}, {9, "G", 62, true}, {11, "G", 62, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.how);
        EndFixture f;
        f.rec().dropFileKind = c.kind;
        // The fixture started on DOOR.SYS, so changing the kind alone would leave paths that do
        // not match it. Both copies of the path are changed together.
        if (c.kind == 4 || c.kind == 8) {
            const std::string path = f.dir.File(c.kind == 4 ? "CALLINFO.BBS" : "USERINFO.DAT");
            f.rec().dropFilePath = path;
            f.door.drop.dropFilePathAsGiven = path;
        }
        EXPECT_EQ(f.End(c.how), c.code);
        EXPECT_EQ(f.rec().hangUpAfterExit, c.hangUp ? 1 : 0);
        // The line is released on every path in the table, with or without a hang-up.
        EXPECT_FALSE(f.line.IsOpen());
    }
}

TEST(EndDoor, GoodbyeToAPlainCaller) {
    EndFixture f;
    f.rec().ansiTerminal = 0;
    EXPECT_EQ(f.End("Y"), 0);
    // 31 visible characters: (80 - 31) / 2 = 24.5, to the even neighbour 24.
    // "PLEASE WAIT WHILE Lantern BBS RELOADS." is 38: 21 blanks.
    EXPECT_EQ(f.line.output(), "\r\n" + std::string(24, ' ') +
                                   "Thank you for using Lanternhall\r\n\r\n" +
                                   std::string(21, ' ') +
                                   "Please wait while Lantern BBS reloads. \r\n");
    // The drop file was written back.
    EXPECT_NE(f.dir.Read("DOOR.SYS").find("JOHN SMITH\r\n"), std::string::npos);
}

TEST(EndDoor, PlainCentringRoundsHalvesToEven) {
    struct Case {
        std::string title;
        size_t blanks;
    };
    // "Thank YOU FOR USING " is 20 characters: title "A" makes 21 -> 30, "ABC" 23 -> 28,
    // and a title past 78 characters is centred as 78 -> 1.
    const Case cases[] = {{"A", 30}, {"ABC", 28}, {"ABCD", 28}, {std::string(70, 'T'), 1}};
    // The halves go both ways: 59 / 2 = 29.5 rises to 30, while 57 / 2 = 28.5 falls to 28.
    // Rounding halves up would break the second case and truncation the first.
    for (const Case& c : cases) {
        EndFixture f;
        f.rec().ansiTerminal = 0;
        f.rec().doorTitle = c.title;
        f.End("Y");
        const std::string out = f.line.output();
        const std::string want = std::string(c.blanks, ' ') + "Thank you for using " + c.title;
        // The first two bytes are the opening CR LF. The 78-character limit affects only the
        // blanks, as the full 70-character title is still expected in the output.
        EXPECT_EQ(out.substr(2, want.size()), want) << c.title.size();
    }
}

TEST(EndDoor, GoodbyeToAnAnsiCallerIsCentredInColour) {
    EndFixture f;
    f.rec().ansiTerminal = -1;
    f.rec().ansiMode = -1;
    EXPECT_EQ(f.End("Y"), 0);
    // The bytes are replayed on a screen so that positions and colours can be checked without
    // fixing the exact escape sequences that produce them.
    TextScreen caller;
    caller.Write(f.line.output());
    // Rows count from 1, so 0 can stand for not found.
    int thanksRow = 0;
    for (int r = 1; r <= 23; ++r)
        if (caller.RowText(r).find("Thank you") != std::string::npos) thanksRow = r;
    ASSERT_NE(thanksRow, 0) << f.line.output();
    // Centred as the writer centres: column (80 - 31) / 2 = 24.
    EXPECT_EQ(caller.RowText(thanksRow).substr(23, 31), "Thank you for using Lanternhall");
    // A cell holds its character in the low byte and its colour in the high byte. Row 1, column 1
    // is index 0, hence the two subtractions. The 0x0F mask used below keeps the foreground and
    // ignores background and blink.
    auto attr = [&](int row, int col) { return caller.Cell((row - 1) * 80 + col - 1) >> 8; };
    EXPECT_EQ(attr(thanksRow, 24) & 0x0F, 14);       // yellow
    // "Thank you for using " is 20 characters, so this is the first letter of the title.
    EXPECT_EQ(attr(thanksRow, 24 + 20) & 0x0F, 12);  // the title light red
    const int waitRow = thanksRow + 2;
    const std::string wait = "Please wait while Lantern BBS reloads.";
    EXPECT_EQ(caller.RowText(waitRow).substr(20, wait.size()), wait);
    EXPECT_EQ(attr(waitRow, 21) & 0x0F, 11);       // light cyan
    // "Please wait while " is 18 characters, which makes column 39 the first letter of the board
    // name.
    EXPECT_EQ(attr(waitRow, 21 + 18) & 0x0F, 13);  // the BBS name light magenta
}

TEST(EndDoor, HangUpSequence) {
    EndFixture f;
    f.rec().minutesUsed = 17;
    f.rec().ansiTerminal = 0;
    const int64_t start = f.clock.NowMs();
    EXPECT_EQ(f.End("G"), 62);
    EXPECT_FALSE(f.door.carrierNoticeEnabled);
    // DTR is dropped and then raised again, exactly once each, so the line is not left with it
    // low.
    EXPECT_EQ(f.line.dtrChanges(), (std::vector<bool>{false, true}));
    ASSERT_FALSE(f.line.writes().empty());
    // The modem command has to be the last write. Sent earlier, it could cut off the goodbye text
    // checked below.
    EXPECT_EQ(f.line.writes().back(), "ATH1\r\n");
    EXPECT_NE(f.line.output().find("Minutes Used: 17\r\n"), std::string::npos);
    EXPECT_NE(f.line.output().find("Thanks for calling, JOHN!\r\n"), std::string::npos);
    // At least 7912 ms must pass on the test clock during the whole sequence.
    EXPECT_GE(f.clock.NowMs() - start, 4 * 2 * 989);
    EXPECT_FALSE(f.line.IsOpen());
}

TEST(EndDoor, HangUpOfALocalCallerSendsNothing) {
    EndFixture f({{2, "LOCAL"}});
    ASSERT_EQ(f.rec().localMode, 1);
    // The code is still 62 for a local caller. Only the modem steps and the output to the line are
    // left out, and the text appears on the local screen.
    EXPECT_EQ(f.End("G"), 62);
    EXPECT_TRUE(f.ScreenShows("Thanks for calling, JOHN!"));
    EXPECT_EQ(f.line.output(), "");
    EXPECT_TRUE(f.line.dtrChanges().empty());
}

TEST(EndDoor, LocalTestModeLeavesEverythingAlone) {
    for (const char* how : {"Y", "G", "N"}) {
        SessionDoor s({"LOCAL"});
        const std::string doorSys = s.WriteDoorSys();
        // The record points at a real drop file, so an unwanted write-back would show up in the
        // comparison below.
        s.rec().dropFilePath = doorSys;
        ASSERT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        const std::string before = s.dir.Read("DOOR.SYS");
        // Even "G" ends with 0 in local test mode, unlike the 62 of a normal hang-up.
        EXPECT_EQ(s.Run([&] { EndDoor(s.door, how); }), 0) << how;
        EXPECT_TRUE(s.ScreenShows("Returning you to DOS"));
        EXPECT_FALSE(s.ScreenShows("Thank you"));
        EXPECT_EQ(s.dir.Read("DOOR.SYS"), before);
        EXPECT_EQ(s.line.opens(), 0);
    }
}

TEST(EndDoor, UnresolvedApplicationErrorIsLogged) {
    EndFixture f;
    f.clock.SetTime(16, 4, 3);
    // The stored error is number -5 at location 30. It adds a log line but does not change the end
    // code, which stays 0.
    f.door.unresolvedError = RuntimeError(-5, 30);
    EXPECT_EQ(f.End("N"), 0);
    EXPECT_EQ(f.dir.Read("HNGWRK.ERR"),
              "Hingework: ERROR # -5  AT LINE  30  ON 12-22-2026 AT 16:04:03\r\n");
}

}  // namespace
}  // namespace hw
