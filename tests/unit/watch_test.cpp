// watch_test — inactivity and time limit in their order and with their messages, the idle
// line refresh and its windows, midnight, and both ways carrier loss can go.
#include "kit/core/session/watch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>

#include "kit/core/hngwrk.h"
#include "kit/core/signals.h"
#include "kit/console/headless_console.h"
#include "kit/console/input_line.h"
#include "kit/serial/system_port.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/door_rig.h"
#include "tests/support/stop_signal_handlers.h"
#include "kit/core/session/start_door.h"
#include "kit/core/session/session.h"

namespace hw {
namespace {

using test::SessionDoor;

// A door with a caller on an open line, as start-up leaves it; nothing is written back.
struct WatchFixture : SessionDoor {
    // The defaults keep both limits away: 240 seconds of inactivity and 30 minutes remaining. A
    // test then changes only what it is about. The argument is how many seconds ago the last key
    // came.
    explicit WatchFixture(int idle = 0) {
        CallerRecord& r = rec();
        r.dropFileKind = static_cast<int16_t>(DropFileKind::GtuserBbs);
        r.baudText = "2400";
        r.localMode = 0;
        r.localDisplay = -1;
        r.ansiTerminal = 0;
        // Carrier loss ends the door unless a test clears this; with 0 the door goes on locally.
        r.endOnCarrierLoss = 1;
        r.inactivitySeconds = 240;
        r.minutesRemaining = 30;
        // A position other than the home corner, so the cursor test can tell a restored cursor
        // from one that was reset.
        r.cursorRow = 5;
        r.cursorCol = 7;
        r.comPort = 1;
        r.bbsName = "Lantern BBS";
        r.commandLine = "DOOR.CFG";
        int16_t word = 0;
        // Counts as the first open, so a test that expects one refresh looks for two opens.
        line.Open(1, word, false);
        door.carrierNoticeEnabled = true;
        SetIdle(idle);
    }
    // Moves the last key back instead of the clock forward, so the times computed from the clock
    // stay as they are.
    void SetIdle(int idle) { rec().lastKeyTime = SecondsOfDay(door) - idle; }
    /// One TimeCheck: -1 when it returned, else the exit code of the door it ended.
    int Check() {
        // Run gives 0 both for a door that ended normally and for a body that came to its end. The
        // flag, set only if TimeCheck came back, tells the two apart.
        bool returned = false;
        int code = Run([&] {
            TimeCheck(door, rec().lastKeyTime);
            returned = true;
        });
        return returned ? -1 : code;
    }
};

TEST(TimeCheck, InactivityLimitAndItsMessage) {
    struct Case {
        int16_t limit;
        int idle;
        bool ends;
        const char* message;
    };
    // The limit must be passed, not just reached: 240 goes on and 241 ends. A limit under 60
    // counts as 300, so 0 and 59 both end at 301, while 60 is taken as it is. The message gives
    // whole minutes, a point and the hundredths as a plain number: 90 seconds is 1 and 50, 65
    // seconds is 1 and 8.
    const Case cases[] = {
        {240, 240, false, nullptr},
        {240, 241, true, "Keyboard timeout after 4.0 minutes . . ."},
        {0, 300, false, nullptr},
        {0, 301, true, "Keyboard timeout after 5.0 minutes . . ."},
        {59, 301, true, "Keyboard timeout after 5.0 minutes . . ."},
        {60, 61, true, "Keyboard timeout after 1.0 minutes . . ."},
        {90, 91, true, "Keyboard timeout after 1.50 minutes . . ."},
        {65, 66, true, "Keyboard timeout after 1.8 minutes . . ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << "/" << c.idle);
        WatchFixture f(c.idle);
        f.rec().inactivitySeconds = c.limit;
        const int64_t start = f.clock.NowMs();
        const int result = f.Check();
        if (!c.ends) {
            EXPECT_EQ(result, -1);
            // A check that returned has no message or pause to look at.
            continue;
        }
        EXPECT_EQ(result, 0);
        const std::string out = f.line.output();
        const std::string msg = c.message;
        // Two line ends, the message centred for the plain caller with a bell, then goodbye.
        EXPECT_NE(out.find("\r\n\r\n" + msg + "\x07\r\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Thank you for using"), std::string::npos);
        // The local screen must show the message as well as the caller's line.
        EXPECT_TRUE(f.ScreenShows(msg));
        // The door waits at least three periods of 989 ms on the test's clock before it ends,
        // which leaves time to read the message.
        EXPECT_GE(f.clock.NowMs() - start, 3 * 989);
    }
}

TEST(TimeCheck, ShortLimitIsRaisedInTheRecord) {
    WatchFixture f(10);
    f.rec().inactivitySeconds = 59;
    EXPECT_EQ(f.Check(), -1);
    // The raised limit is stored, so whatever reads the record later sees 300 and not 59.
    EXPECT_EQ(f.rec().inactivitySeconds, 300);
}

TEST(TimeCheck, TimeLimit) {
    struct Case {
        int16_t remaining;
        bool ends;
    };
    // The door ends with one minute remaining, not only at zero.
    for (const Case& c : {Case{2, false}, Case{1, true}, Case{0, true}}) {
        SCOPED_TRACE(c.remaining);
        // Five seconds idle is far from both the inactivity limit and the first refresh window, so
        // only the time limit can act.
        WatchFixture f(5);
        f.rec().minutesRemaining = c.remaining;
        const int64_t start = f.clock.NowMs();
        EXPECT_EQ(f.Check(), c.ends ? 0 : -1);
        EXPECT_EQ(f.ScreenShows("Sorry, but your time has expired!"), c.ends);
        if (c.ends) {
            EXPECT_LT(f.clock.NowMs() - start, 989);  // ends at once
        }
    }
}

TEST(TimeCheck, InactivityComesBeforeTheTimeLimit) {
    // Both limits are passed at once, and only the first one checked may speak.
    WatchFixture f(241);
    f.rec().minutesRemaining = 0;
    EXPECT_EQ(f.Check(), 0);
    EXPECT_TRUE(f.ScreenShows("Keyboard timeout after 4.0 minutes . . ."));
    EXPECT_FALSE(f.ScreenShows("Sorry, but your time has expired!"));
}

TEST(TimeCheck, PutsTheLocalCursorBackAndStartsTheIdleClock) {
    WatchFixture f;
    f.console.SetCursor(24, 1);
    // Zero stands for a clock not yet started. Taken as a time of day it would mean idle since
    // midnight and end the door; TimeCheck must set it to the present time instead.
    f.rec().lastKeyTime = 0;
    EXPECT_EQ(f.Check(), -1);
    EXPECT_EQ(f.rec().lastKeyTime, SecondsOfDay(f.door));
    // The position comes from the record, row 5 and column 7, and replaces the 24 and 1 set above.
    EXPECT_EQ(f.console.CursorRow(), 5);
    EXPECT_EQ(f.console.CursorCol(), 7);
}

TEST(TimeCheck, LineRefreshWindows) {
    struct Case {
        int idle;
        bool refresh;
    };
    // The windows are 50 to 55 and 110 to 115 seconds, ends included. The values just outside them
    // must leave the line alone.
    const Case cases[] = {{49, false}, {50, true},  {55, true},   {56, false}, {80, false},
                          {109, false}, {110, true}, {115, true}, {116, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle);
        WatchFixture f(c.idle);
        EXPECT_EQ(f.Check(), -1);
        // A refresh is one close followed by one open.
        EXPECT_EQ(f.line.closes(), c.refresh ? 1 : 0);
        EXPECT_EQ(f.line.opens(), c.refresh ? 2 : 1);
        EXPECT_TRUE(f.line.IsOpen());
        EXPECT_TRUE(f.door.carrierNoticeEnabled);
        // DTR may be left untouched, but if it was changed it must end up raised.
        EXPECT_TRUE(f.line.dtrChanges().empty() || f.line.dtrChanges().back());
    }
}

// A pty, a socket or a descriptor the BBS handed over has nothing to refresh: in the windows
// the line stays open and watched, the check returns at once, and the wait ahead does not
// wake for them. Gone local after a carrier loss, such a line is not handed back.
TEST(TimeCheck, OnlyASerialDeviceIsRefreshed) {
    for (int idle : {50, 55, 110, 115}) {
        SCOPED_TRACE(idle);
        WatchFixture f(idle);
        f.line.serialDevice = false;
        const int64_t before = f.clock.NowMs();
        EXPECT_EQ(f.Check(), -1);
        EXPECT_EQ(f.clock.NowMs(), before);
        EXPECT_EQ(f.line.closes(), 0);
        EXPECT_TRUE(f.door.carrierNoticeEnabled);
    }
    WatchFixture f(0);
    f.line.serialDevice = false;
    EXPECT_EQ(SecondsUntilWatchDue(f.door, f.rec().lastKeyTime), 241);
    f.rec().endOnCarrierLoss = 0;
    f.line.DropCarrier();
    ASSERT_EQ(f.Run([&] { HandleCarrierLoss(f.door); }), 0);
    f.line.RestoreCarrier();
    f.SetIdle(50);
    EXPECT_EQ(f.Check(), -1);
    EXPECT_EQ(f.line.opens(), 1);
    EXPECT_EQ(f.rec().localMode, 1);
}

// During a serial refresh's wait the sysop's keys stay queued for the input after it, and
// the BBS's hang-up or stop signal ends the wait at once: carrier loss, as on an open line.
TEST(TimeCheck, TheRefreshWaitKeepsKeysAndEndsAtAStopSignal) {
    {
        WatchFixture f(50);
        f.console.InjectKey("a");
        const int64_t before = f.clock.NowMs();
        EXPECT_EQ(f.Check(), -1);
        EXPECT_GE(f.clock.NowMs() - before, 2 * 989);
        EXPECT_EQ(f.console.PendingKeys(), 1u);
    }
    for (int sig : {SIGHUP, SIGTERM}) {
        for (int16_t endOnLoss : {1, 0}) {
            SCOPED_TRACE(testing::Message() << sig << "/" << endOnLoss);
            test::StopSignalHandlers handlers;
            WatchFixture f(50);
            f.rec().endOnCarrierLoss = endOnLoss;
            f.console.InjectKey("a");
            bool raised = false;
            f.clock.onWait = [&] {
                if (!raised) std::raise(sig);
                raised = true;
            };
            const int64_t before = f.clock.NowMs();
            EXPECT_EQ(f.Check(), endOnLoss ? 0 : -1);
            EXPECT_TRUE(raised);
            EXPECT_LT(f.clock.NowMs() - before, 100) << "the wait went on";
            EXPECT_EQ(f.line.opens(), 1) << "the line was opened again";
            EXPECT_EQ(f.rec().carrierLost, 1);
            if (endOnLoss) {
                EXPECT_TRUE(f.ScreenShows("Carrier lost ... Loading Lantern BBS"));
            } else {
                EXPECT_EQ(f.rec().localMode, 1);
                EXPECT_EQ(f.console.PendingKeys(), 1u);
            }
        }
    }
}

TEST(TimeCheck, RefreshDependsOnModeNotOnlyOnLocalFlag) {
    {  // local test mode: no refresh
        // The line is closed by hand here, so an open count still at 1 means that the check did
        // not open it again.
        WatchFixture f(50);
        f.line.Close();
        f.rec().localMode = 1;
        f.rec().baudText = "LOCAL";
        EXPECT_EQ(f.Check(), -1);
        EXPECT_EQ(f.line.opens(), 1);
    }
    {  // a caller lost with endOnCarrierLoss off: still refreshed, and handed back on carrier
        // localMode is 1 in this block as in the one above, so the flag alone cannot decide. What
        // differs is that baudText still holds the caller's 2400.
        WatchFixture f(50);
        f.rec().endOnCarrierLoss = 0;
        f.line.DropCarrier();
        ASSERT_EQ(f.Run([&] { HandleCarrierLoss(f.door); }), 0);
        ASSERT_EQ(f.rec().localMode, 1);
        // Has to happen before the check, because the reopened line is what finds the carrier and
        // gives the door back to the caller.
        f.line.RestoreCarrier();
        EXPECT_EQ(f.Check(), -1);
        EXPECT_EQ(f.line.opens(), 2);
        EXPECT_EQ(f.rec().localMode, 0);
        // Remains set although the caller is back: it records that a loss took place.
        EXPECT_EQ(f.rec().carrierLost, 1);
        EXPECT_TRUE(f.door.carrierNoticeEnabled);
    }
}

TEST(TimeCheck, RefreshThatFindsNoCarrier) {
    {
        // 52 lies inside the first window, so the refresh itself is what discovers the missing
        // carrier.
        WatchFixture f(52);
        f.line.DropCarrier();
        EXPECT_EQ(f.Check(), 0);
        EXPECT_EQ(f.console.RowText(10).substr(19, 36), "Carrier lost ... Loading Lantern BBS");
        EXPECT_FALSE(f.line.IsOpen());
    }
    {
        WatchFixture f(52);
        f.rec().endOnCarrierLoss = 0;
        f.line.DropCarrier();
        EXPECT_EQ(f.Check(), -1);
        // With endOnCarrierLoss off, the same discovery turns the door local and leaves the line
        // closed, and the check returns.
        EXPECT_EQ(f.rec().localMode, 1);
        EXPECT_FALSE(f.line.IsOpen());
    }
}

TEST(TimeCheck, RefreshOfALineThatNoLongerOpensIsCarrierLoss) {
    WatchFixture f(50);
    // This test needs a drop file that is written back, which the fixture's kind is not, so the
    // kind and both paths are changed to DOOR.SYS.
    f.WriteDoorSys();
    f.rec().dropFileKind = static_cast<int16_t>(DropFileKind::DoorSys);
    f.rec().dropFilePath = f.door.drop.dropFilePathAsGiven = f.dir.File("DOOR.SYS");
    f.rec().minutesLeft = 17;  // the screen clear refreshes the times: 17 left at 10:00
    // 10:00 in minutes, the same as the clock, so no time has passed and all 17 minutes are left.
    f.rec().doorStartMinute = 600;
    // Set after the fixture has opened the line, so only the refresh meets the failure.
    f.line.openSucceeds = false;
    EXPECT_EQ(f.Check(), 0);
    EXPECT_TRUE(f.ScreenShows("Carrier lost ... Loading Lantern BBS"));
    // No error log: a line that cannot be opened here is treated as a lost caller, not as a
    // run-time fault.
    EXPECT_FALSE(std::filesystem::exists(f.dir.File("HNGWRK.ERR")));
    EXPECT_NE(f.dir.Read("DOOR.SYS").find("\r\n17\r\n"), std::string::npos);
}

// The same on the real line: a serial device that is gone when the refresh opens it again
// (an adapter unplugged) ends the door the carrier-loss way, not in the error trap.
TEST(TimeCheck, RefreshOfADeviceThatHasGoneIsCarrierLoss) {
    test::TempDir dir;
    const std::string device = dir.File("ttyUSB9");
    // A link to /dev/null serves as a device that opens without hardware and can be taken away by
    // removing the link.
    std::filesystem::create_symlink("/dev/null", device);
    test::DoorRig<test::LineKind::Pty> rig({.args = {"DOOR.CFG"}, .dir = dir.path(), .com1 = device});
    SystemSerialPort& port = rig.line.port;
    Door& door = rig.door;
    CallerRecord& rec = door.rec;
    rec.dropFileKind = static_cast<int16_t>(DropFileKind::GtuserBbs);  // nothing to write back
    rec.comPort = 1;
    rec.baudText = "38400";
    rec.localDisplay = -1;
    rec.endOnCarrierLoss = 1;
    rec.inactivitySeconds = 240;
    rec.minutesRemaining = 60;
    rec.cursorRow = rec.cursorCol = 1;
    rec.bbsName = "Lantern BBS";
    const int code = RunDoor(door, [&] {
        OpenCallerLine(door);
        ASSERT_TRUE(port.IsOpen());
        door.carrierNoticeEnabled = true;
        // The port already open keeps its descriptor when the name is removed. Only the reopening
        // inside the refresh fails, as with an adapter that was pulled out.
        std::filesystem::remove(device);
        // Fifty seconds idle is the start of the first window, so the next check refreshes the
        // line.
        int32_t lastKey = SecondsOfDay(door) - 50;
        TimeCheck(door, lastKey);
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("HNGWRK.ERR")));
    // The message is the one a lost carrier gives, which together with the absent log shows the
    // path taken.
    EXPECT_NE(rig.console.RowText(10).find("Carrier lost ... Loading Lantern BBS"), std::string::npos);
}

TEST(TimeCheck, RefreshThroughADriverThatStopsAnswering) {
    WatchFixture f(110);
    f.rec().useFossil = 1;
    // Set once the line is open: the driver answered at start and is silent at the refresh. The
    // door then ends with the driver's own message.
    f.line.driverAnswer = 0;
    EXPECT_EQ(f.Check(), 0);
    EXPECT_TRUE(f.ScreenShows("Fossil driver not initialized!"));
}

TEST(TimeCheck, IdleTimeCountsAcrossMidnight) {
    struct Case {
        int lastH, lastM, lastS;
        int nowH, nowM, nowS;
        int16_t limit;
        int result;
        int closes;
    };
    // A last key later than now usually means midnight has passed, so a day is added: from
    // 23:59:50 to 00:00:05 is -86385 + 86400 = 15. In the last case the difference is just -3598,
    // and adding a day would give 82802 seconds and a false timeout.
    const Case cases[] = {
        {23, 59, 50, 0, 0, 5, 240, -1, 0},   // idle 15
        {23, 59, 30, 0, 0, 20, 240, -1, 1},  // idle 50: refreshed
        {23, 59, 30, 0, 0, 31, 60, 0, 0},    // idle 61 > 60: timed out
        {2, 59, 59, 2, 0, 1, 60, -1, 0},     // the clock set back an hour: not a day idle
    };
    for (const Case& c : cases) {
        WatchFixture f;
        f.clock.SetTime(c.nowH, c.nowM, c.nowS);
        // Replaces the value the fixture worked out from the earlier clock time.
        f.rec().lastKeyTime = c.lastH * 3600 + c.lastM * 60 + c.lastS;
        f.rec().inactivitySeconds = c.limit;
        EXPECT_EQ(f.Check(), c.result);
        // A refresh closes the line once, and a door that ends closes it once as well.
        EXPECT_EQ(f.line.closes(), c.closes + (c.result == 0 ? 1 : 0));
    }
}

TEST(SecondsUntilWatchDue, NextRefreshWindowOrLimit) {
    struct Case {
        int idle;
        const char* baud;
        int16_t localMode, remaining;
        int want;
    };
    // The wait runs to the next event: from 0 to the window at 50, from 56 to 110, which is 54,
    // and from 116 to the timeout at 241, which is 125. A local door has no windows, so 241 counts
    // from the start. Inside a window, past the limit or with a minute or less remaining, the
    // answer is 0 and not a negative number.
    const Case cases[] = {
        {0, "2400", 0, 30, 50},    {50, "2400", 0, 30, 0},   {56, "2400", 0, 30, 54},
        {116, "2400", 0, 30, 125}, {0, "LOCAL", 1, 30, 241}, {240, "LOCAL", 1, 30, 1},
        {300, "LOCAL", 1, 30, 0},  {10, "2400", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle);
        WatchFixture f(c.idle);
        f.rec().baudText = c.baud;
        f.rec().localMode = c.localMode;
        f.rec().minutesRemaining = c.remaining;
        EXPECT_EQ(SecondsUntilWatchDue(f.door, f.rec().lastKeyTime), c.want);
    }
}

TEST(HandleCarrierLoss, EndsTheDoorWithALocalMessage) {
    WatchFixture f;
    f.line.DropCarrier();
    EXPECT_EQ(f.Run([&] { HandleCarrierLoss(f.door); }), 0);
    EXPECT_EQ(f.console.RowText(10).substr(19, 16), "Carrier lost ...");
    // Cells are numbered from 0 with 80 to a row, so row 10 starts at 9 * 80. The colour is in the
    // high byte.
    EXPECT_EQ(f.console.Cell(9 * 80 + 19) >> 8, 0x0C);
    // "Carrier lost ..." and one blank take 17 cells, which puts this on the L.
    EXPECT_EQ(f.console.Cell(9 * 80 + 19 + 17) >> 8, 0x0B);  // "Loading" light cyan
    // The notice is for the local screen only; none of it may go to the line.
    EXPECT_EQ(f.line.output().find("Carrier lost"), std::string::npos);
    EXPECT_FALSE(f.line.IsOpen());
}

TEST(HandleCarrierLoss, WithoutLocalDisplayEndsQuietly) {
    WatchFixture f;
    f.rec().localDisplay = 0;
    EXPECT_EQ(f.Run([&] { HandleCarrierLoss(f.door); }), 0);
    EXPECT_FALSE(f.ScreenShows("Carrier lost"));
}

TEST(HandleCarrierLoss, GoesLocalWhenTheDoorGoesOn) {
    WatchFixture f;
    f.rec().endOnCarrierLoss = 0;
    bool returned = false;
    EXPECT_EQ(f.Run([&] {
                  HandleCarrierLoss(f.door);
                  returned = true;
              }),
              0);
    // Run gives 0 either way, so the flag is the proof that the door went on.
    EXPECT_TRUE(returned);
    EXPECT_EQ(f.rec().carrierLost, 1);
    EXPECT_EQ(f.rec().localMode, 1);
    // The line is given up even though the door continues.
    EXPECT_FALSE(f.line.IsOpen());
}

using test::StopSignalHandlers;

// Shows whether a file was replaced even when its new content is the same; 0 means that it does
// not exist.
ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// With no caller's line there is no carrier to lose: the BBS's hang-up or stop signal ends
// the door at the next step of the kit, quietly and with the drop file written back.
TEST(StopSignal, EndsADoorWithoutALineAtTheNextKitStep) {
    struct Case {
        const char* name;
        bool localSwitch;
        int sig;
    };
    const Case cases[] = {
        {"drop file says LOCAL, SIGTERM", false, SIGTERM},
        {"drop file says LOCAL, SIGHUP", false, SIGHUP},
        {"local test mode, SIGINT", true, SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be in place before std::raise, since the default action of these signals would end
        // the test program.
        StopSignalHandlers handlers;
        SessionDoor s;
        s.WriteDoorSys({{2, "LOCAL"}});
        s.WriteConfig({s.dir.File("DOOR.SYS"), "BBS", "A", "B"});
        s.SetArgs({c.localSwitch ? "LOCAL" : s.dir.File("DOOR.CFG")});
        ASSERT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        ASSERT_EQ(s.rec().localMode, 1);
        const ino_t before = Inode(s.dir.File("DOOR.SYS"));
        bool goesOn = false;
        s.Run([&] {
            // The control run: without a signal the same call comes back, so the later end can
            // only be due to the signal.
            FlushInput(s.door, 0);
            goesOn = true;
        });
        ASSERT_TRUE(goesOn) << "no signal, no end";

        // The handler has run by the time raise returns, but the door ends only when FlushInput
        // next gives the kit a chance to notice.
        std::raise(c.sig);
        bool returned = false;
        EXPECT_EQ(s.Run([&] {
                      FlushInput(s.door, 0);
                      returned = true;
                  }),
                  0);
        EXPECT_FALSE(returned);
        if (c.localSwitch) {
            EXPECT_TRUE(s.ScreenShows("Returning you to DOS"));
        } else {
            EXPECT_NE(Inode(s.dir.File("DOOR.SYS")), before) << "the drop file is written back";
        }
        // No line was ever opened, which is what makes the stop signal end this door.
        EXPECT_EQ(s.line.opens(), 0);
    }
}

// A stop signal that arrives just as a door without a line goes to sleep at its prompt
// wakes it at once, not at the next deadline.
TEST(StopSignal, ArrivingAsTheDoorFallsAsleepWakesItAtOnce) {
    StopSignalHandlers handlers;
    SessionDoor s;
    s.SetArgs({"LOCAL"});
    ASSERT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
    bool raised = false;
    // The hook runs as the door begins to wait, so the signal falls between its last look for one
    // and the sleep. The flag keeps later waits from raising it again.
    s.clock.onWait = [&] {
        if (!raised) std::raise(SIGTERM);
        raised = true;
    };
    const int64_t start = s.clock.NowMs();
    bool returned = false;
    EXPECT_EQ(s.Run([&] {
                  // No key is fed, so the prompt has nothing to return with and the door goes to
                  // sleep.
                  InputLine(s.door, 0, 0, 12, 0, 0, "WHICH?", 13, 0, 0, 0, 1);
                  returned = true;
              }),
              0);
    // Makes sure the wait was reached; without it the test could pass on a door that ended before
    // sleeping.
    EXPECT_TRUE(raised);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(s.ScreenShows("Returning you to DOS"));
    EXPECT_LT(s.clock.NowMs() - start, 1000) << "slept until a deadline";
}

// A door that went on locally after a carrier loss has had its hang-up: it goes on.
TEST(StopSignal, ADoorGoneLocalAfterCarrierLossGoesOn) {
    StopSignalHandlers handlers;
    WatchFixture f;
    f.rec().endOnCarrierLoss = 0;
    // Raised before the loss is handled, so the stop request is already there when the door turns
    // local. FlushInput must still return afterwards, although a door that was local from the
    // start would end at this step.
    std::raise(SIGHUP);
    f.Run([&] { HandleCarrierLoss(f.door); });
    bool returned = false;
    f.Run([&] {
        FlushInput(f.door, 0);
        returned = true;
    });
    EXPECT_TRUE(returned);
    EXPECT_EQ(f.rec().carrierLost, 1);
}

}  // namespace
}  // namespace hw
