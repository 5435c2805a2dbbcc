// startup_test — the command line, the door configuration file and its drop-file path, the
// local defaults, completion of the record, opening the line and start-up's early exits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "kit/core/command_line.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "tests/support/door_rig.h"
#include "kit/core/session/start_door.h"

namespace hw {
namespace {

using test::SessionDoor;

// The map is copied into the returned lambda, so the lookup stays valid after the argument is
// gone. A name that isn't in the map gives an empty string, the same answer as a variable set to
// nothing, so a test can't tell the two apart through this lookup.
EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
    return [vars](std::string_view name) {
        auto it = vars.find(std::string(name));
        return it == vars.end() ? std::string() : it->second;
    };
}

// Runs one table through the parser. The path is the first word, kept both in capitals and as
// typed, because a case-sensitive file system needs the typed form. The switches are found in the
// rest of the line, and their order matters.
TEST(CommandLine, SwitchesAndPath) {
    struct Case {
        const char* raw;
        // Value of the IRQ variable; an empty text stands for a variable that is not set.
        const char* irqEnv;
        const char* line;
        const char* path;
        const char* pathAsGiven;
        bool local, fossil;
        int16_t irq;
    };
    // Rows worth knowing before a change: "/5 /FD" gives 5 but "/FD /5" gives 0. %IRQ% set to 7
    // counts before " /FD" but gives 0 at the end of the line with no "*" before it. LOCAL matches
    // inside a directory name as well, while the "/FD" within "/HOME/FDAVIS" does not turn the
    // driver on.
    const Case cases[] = {
        {"DOOR.CFG /5 /FD", "", "DOOR.CFG /5 /FD", "DOOR.CFG", "DOOR.CFG", false, true, 5},
        {"DOOR.CFG /FD /5", "", "DOOR.CFG /FD /5", "DOOR.CFG", "DOOR.CFG", false, true, 0},
        {"C:\\BBS\\DOOR.CFG /5 /FD", "", "C:\\BBS\\DOOR.CFG /5 /FD", "C:\\BBS\\DOOR.CFG",
         "C:\\BBS\\DOOR.CFG", false, true, 5},
        {"  door.cfg /12", "", "DOOR.CFG /12", "DOOR.CFG", "door.cfg", false, false, 12},
        {"door.cfg /fd", "", "DOOR.CFG /FD", "DOOR.CFG", "door.cfg", false, true, 0},
        {"DOOR.CFG LOCAL", "", "DOOR.CFG LOCAL", "DOOR.CFG", "DOOR.CFG", true, false, 0},
        {"local", "", "LOCAL", "LOCAL", "local", true, false, 0},
        {"C:\\LOCALBBS\\DOOR.CFG", "", "C:\\LOCALBBS\\DOOR.CFG", "C:\\LOCALBBS\\DOOR.CFG",
         "C:\\LOCALBBS\\DOOR.CFG", true, false, 0},
        {"DOOR.CFG %IRQ% /FD", "7", "DOOR.CFG %IRQ% /FD", "DOOR.CFG", "DOOR.CFG", false, true, 7},
        {"DOOR.CFG *%IRQ%", "3", "DOOR.CFG *%IRQ%", "DOOR.CFG", "DOOR.CFG", false, false, 3},
        {"DOOR.CFG %IRQ%", "7", "DOOR.CFG %IRQ%", "DOOR.CFG", "DOOR.CFG", false, false, 0},
        {"4* DOOR.CFG", "", "4* DOOR.CFG", "4*", "4*", false, false, 4},
        {"DOOR.CFG *", "", "DOOR.CFG *", "DOOR.CFG", "DOOR.CFG", false, false, 0},
        {"/bbs/door.cfg /5 /FD", "", "/BBS/DOOR.CFG /5 /FD", "/BBS/DOOR.CFG", "/bbs/door.cfg",
         false, true, 5},
        {"/home/fdavis/door.cfg", "", "/HOME/FDAVIS/DOOR.CFG", "/HOME/FDAVIS/DOOR.CFG",
         "/home/fdavis/door.cfg", false, false, 0},
        {"/usr/local/door.cfg", "", "/USR/LOCAL/DOOR.CFG", "/USR/LOCAL/DOOR.CFG",
         "/usr/local/door.cfg", true, false, 0},
        {"", "", "", "", "", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        CommandLine cl = ParseCommandLine(c.raw, FakeEnv({{"IRQ", c.irqEnv}}), 1);
        // The line is held in capitals without its leading blanks, and a %IRQ% marker stays in it
        // as written even when its value was used.
        EXPECT_EQ(cl.line, c.line);
        EXPECT_EQ(cl.configPath, c.path);
        EXPECT_EQ(cl.configPathAsGiven, c.pathAsGiven);
        EXPECT_EQ(cl.local, c.local);
        EXPECT_EQ(cl.fossil, c.fossil);
        EXPECT_EQ(cl.irq, c.irq);
    }
    // The separate arguments become one text with single blanks between them, the form the table
    // above feeds to the parser.
    EXPECT_EQ(JoinArguments({"door.cfg", "/5", "/FD"}), "door.cfg /5 /FD");
}

// 70000 is above 32767, the most a signed 16-bit number holds, so the parser must throw rather
// than wrap to some other value. The slash after the marker is needed: in the table above, a bare
// %IRQ% at the end of the line gives 0 without its value counting.
TEST(CommandLine, IrqTooLargeIsAnOverflowFault) {
    try {
        ParseCommandLine("DOOR.CFG %IRQ% /", FakeEnv({{"IRQ", "70000"}}), 1);
        // Reached only when the parser returns normally; without it a missing fault would pass the
        // test unnoticed.
        FAIL() << "no fault";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 6);
        EXPECT_EQ(e.location, 1);
    }
}

// Marker names match in either letter case, and each known marker is replaced at its first place
// only, so the second %PCBNODE% stays. A marker the kit does not know, such as %UNSET%, is left as
// text.
TEST(DropPath, MarkersReplacedOnceEach) {
    const auto env = FakeEnv({{"PCBDRIVE", "C:"},
                              {"PCBDIR", "\\PCB"},
                              {"PCBNODE", "3"},
                              {"WCNODEID", "node-a"}});
    struct Case {
        const char* line;
        // Capitals apply to the configured text but not to the inserted value: "node-a" keeps its
        // small letters even here.
        const char* upper;
        const char* asGiven;
    };
    const Case cases[] = {
        {"%PCBDRIVE%%PCBDIR%\\PCBOARD.SYS", "C:\\PCB\\PCBOARD.SYS", "C:\\PCB\\PCBOARD.SYS"},
        {"  /bbs/%pcbnode%/door.sys  ", "/BBS/3/DOOR.SYS", "/bbs/3/door.sys"},
        {"/bbs/%WCNODEID%/Door.Sys", "/BBS/node-a/DOOR.SYS", "/bbs/node-a/Door.Sys"},
        {"%PCBNODE%/%PCBNODE%/x", "3/%PCBNODE%/X", "3/%PCBNODE%/x"},
        {"/n%UNSET%/door.sys", "/N%UNSET%/DOOR.SYS", "/n%UNSET%/door.sys"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DropPath p = MakeDropPath(c.line, env);
        EXPECT_EQ(p.upper, c.upper);
        EXPECT_EQ(p.asGiven, c.asGiven);
    }
    // A known marker whose variable is empty vanishes from the path, unlike the unknown %UNSET%
    // above, which stays.
    EXPECT_EQ(MakeDropPath("%PCBDIR%door.sys", FakeEnv({})).upper, "DOOR.SYS");
}

// The word LOCAL alone is enough to fill the record with defaults. The second argument names a
// configuration file that does not exist, so any attempt to read it would end in the trap instead
// of a completed start.
TEST(StartDoor, LocalTestModeReadsNoFiles) {
    for (const char* arg : {"LOCAL", "missing.cfg LOCAL"}) {
        SCOPED_TRACE(arg);
        SessionDoor s({arg});
        s.clock.SetTime(9, 7, 30);
        s.rec().inactivitySeconds = 240;
        EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        const CallerRecord& r = s.rec();
        EXPECT_EQ(r.userName, "SysOp");
        EXPECT_EQ(r.firstName, "SysOp");
        EXPECT_EQ(r.minutesLeft, 999);
        EXPECT_EQ(r.timesOn, 1);
        EXPECT_EQ(r.bbsName, "Local");
        EXPECT_EQ(r.comPort, 1);
        EXPECT_EQ(r.nodeNumber, 1);
        EXPECT_EQ(r.localMode, 1);
        EXPECT_EQ(r.localDisplay, -1);
        EXPECT_EQ(r.logonTimeText, "09:07");
        // 9:07 as minutes since midnight: 9 * 60 + 7 = 547. The seconds are dropped here, while
        // lastKeyTime below keeps them and comes to 32850.
        EXPECT_EQ(r.logonMinute, 547);
        EXPECT_EQ(r.doorStartMinute, 547);
        EXPECT_EQ(r.lastKeyTime, 9 * 3600 + 7 * 60 + 30);
        EXPECT_EQ(r.lastCallDate, "12-22-26");
        EXPECT_EQ(r.baudText, "LOCAL");
        EXPECT_EQ(r.lockedRateText, "LOCAL");
        EXPECT_EQ(r.ansiTerminal, -1);
        EXPECT_EQ(r.ansiMode, -1);
        EXPECT_EQ(r.dropFileKind, 0);
        EXPECT_EQ(r.endOnCarrierLoss, 1);
        EXPECT_EQ(r.crLf, "\r\n");
        EXPECT_EQ(r.minutesRemaining, 999);  // the status line's first time refresh
        EXPECT_EQ(s.line.opens(), 0);
        EXPECT_FALSE(s.door.carrierNoticeEnabled);
        // A missing configuration file is logged here when start-up tries to open it, so no log
        // shows that missing.cfg was left alone.
        EXPECT_FALSE(std::filesystem::exists(s.dir.File("HNGWRK.ERR")));
    }
}

// A full start from a configuration file and a DOOR.SYS, both with small letters in their names,
// as far as the open line. The blanks around the configured values are there to be trimmed.
TEST(StartDoor, ConfigurationAndDoorSysOpenTheLine) {
    SessionDoor s;
    s.WriteDoorSys({}, "door.sys");
    s.WriteConfig({"  " + s.dir.File("door.sys") + " ", "  Lantern BBS  ", " Ada ", " Byron"},
                  "\n", "door.cfg");
    // The arguments are set after the rig exists because the path depends on its temporary
    // directory.
    s.SetArgs({s.dir.File("door.cfg")});
    EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
    const CallerRecord& r = s.rec();
    EXPECT_EQ(r.dropFilePath, Upper(s.dir.File("door.sys")));
    // The typed spelling is kept beside the capitals in the record, since only this one names the
    // real file where letter case counts.
    EXPECT_EQ(s.door.drop.dropFilePathAsGiven, s.dir.File("door.sys"));
    EXPECT_EQ(r.bbsName, "Lantern BBS");
    EXPECT_EQ(r.sysopFirstName, "Ada");
    EXPECT_EQ(r.sysopLastName, "Byron");
    EXPECT_EQ(r.sysopName, "Ada Byron");
    ASSERT_EQ(s.door.drop.configLines.size(), 4u);
    // The stored configuration lines keep their blanks; only the values copied into the record are
    // trimmed.
    EXPECT_EQ(s.door.drop.configLines[1], "  Lantern BBS  ");
    EXPECT_EQ(r.dropFileKind, 3);
    EXPECT_EQ(r.userName, "JOHN SMITH");
    EXPECT_EQ(r.firstName, "JOHN");
    EXPECT_EQ(r.localMode, 0);
    EXPECT_EQ(s.line.opens(), 1);
    EXPECT_EQ(s.line.lastPort(), 1);
    EXPECT_FALSE(s.line.lastFossil());
    EXPECT_TRUE(s.line.IsOpen());
    EXPECT_TRUE(s.door.carrierNoticeEnabled);
    EXPECT_EQ(r.cursorRow, s.console.CursorRow());
}

TEST(StartDoor, CompletionOfTheRecord) {
    struct Case {
        const char* name;
        // Changes to the rig's DOOR.SYS, keyed by line number: the cases use 1 for the port, 2 for
        // the speed and 10 for the user's name.
        std::map<int, std::string> doorSys;
        const char* firstName;
        int16_t localMode;
        int opens;
    };
    // The first name is the part before the first blank, so "ZORRO" leaves it empty. Only LOCAL in
    // capitals means local mode; "Local" is treated as a remote caller and the line is opened.
    const Case cases[] = {
        {"name without a blank", {{10, "ZORRO"}}, "", 0, 1},
        {"mixed-case Local is a caller", {{2, "Local"}}, "JOHN", 0, 1},
        {"LOCAL speed opens no line", {{2, "LOCAL"}}, "JOHN", 1, 0},
        {"port LOCAL", {{1, "LOCAL"}}, "JOHN", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionDoor s;
        s.WriteDoorSys(c.doorSys);
        s.WriteConfig({s.dir.File("DOOR.SYS"), "BBS", "A", "B"});
        s.SetArgs({s.dir.File("DOOR.CFG")});
        EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        EXPECT_EQ(s.rec().firstName, c.firstName);
        EXPECT_EQ(s.rec().localMode, c.localMode);
        EXPECT_EQ(s.line.opens(), c.opens);
        // The carrier notice goes with an opened line: a local session has no carrier to lose.
        EXPECT_EQ(s.door.carrierNoticeEnabled, c.opens == 1);
    }
}

// With /FD the line goes through the driver. The first block has a driver that answers, and its
// reply is kept in the record; the second sets the answer to 0, which ends start-up with a
// message.
TEST(StartDoor, DriverModeAndItsFailure) {
    {
        SessionDoor s;
        s.WriteDoorSys();
        s.WriteConfig({s.dir.File("DOOR.SYS"), "BBS", "A", "B"});
        s.SetArgs({s.dir.File("DOOR.CFG"), "/5", "/FD"});
        EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        EXPECT_EQ(s.rec().useFossil, 1);
        EXPECT_EQ(s.rec().irqNumber, 5);
        EXPECT_TRUE(s.line.lastFossil());
        EXPECT_EQ(s.rec().fossilReply, 0x1954);
        EXPECT_TRUE(s.door.carrierNoticeEnabled);
    }
    {
        SessionDoor s;
        s.WriteDoorSys();
        s.WriteConfig({s.dir.File("DOOR.SYS"), "BBS", "A", "B"});
        s.SetArgs({s.dir.File("DOOR.CFG"), "/FD"});
        s.line.driverAnswer = 0;
        const int64_t start = s.clock.NowMs();
        // Run gives 0 in both blocks, so only this flag shows that StartDoor ended the session
        // instead of returning to the door.
        bool returned = false;
        EXPECT_EQ(s.Run([&] {
                      StartDoor(s.door);
                      returned = true;
                  }),
                  0);
        EXPECT_FALSE(returned);
        EXPECT_TRUE(s.ScreenShows("Fossil driver not initialized!"));
        // The message stays up for at least 5 * 989 = 4945 ms on the rig's clock.
        EXPECT_GE(s.clock.NowMs() - start, 5 * 989);
        EXPECT_FALSE(s.door.carrierNoticeEnabled);
    }
}

// Without /FD a failed open is a trapped fault with a log entry, not the plain message the driver
// case shows. Run still gives 0, so the screen and the log are what tell the failure.
TEST(StartDoor, DirectLineThatWillNotOpenIsAFault) {
    SessionDoor s;
    s.WriteDoorSys();
    s.WriteConfig({s.dir.File("DOOR.SYS"), "BBS", "A", "B"});
    s.SetArgs({s.dir.File("DOOR.CFG")});
    s.line.openSucceeds = false;
    EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
    EXPECT_TRUE(s.ScreenShows("Device unavailable"));
    EXPECT_NE(s.dir.Read("HNGWRK.ERR").find("ERROR #  68  in Line 12 "), std::string::npos);
}

TEST(StartDoor, GtuserPortAndNodeFromTheConfiguration) {
    struct Case {
        std::vector<std::string> extra;
        int16_t port, node;
    };
    // The optional fifth and sixth configuration lines give port and node. A missing one becomes
    // 1, and so does a value below 1: "0" and "-4" end as port 1 and node 1.
    const Case cases[] = {{{}, 1, 1}, {{"3"}, 3, 1}, {{"2", "7"}, 2, 7}, {{"0", "-4"}, 1, 1}};
    for (const Case& c : cases) {
        SessionDoor s;
        s.dir.Write("GTUSER.BBS", "A JOHN SMITH X 2400 ANSI 12-20-26 60 45 10:00\r\n");
        std::vector<std::string> cfg = {s.dir.File("GTUSER.BBS"), "BBS", "A", "B"};
        cfg.insert(cfg.end(), c.extra.begin(), c.extra.end());
        s.WriteConfig(cfg);
        s.SetArgs({s.dir.File("DOOR.CFG")});
        EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        EXPECT_EQ(s.rec().dropFileKind, 9);
        EXPECT_EQ(s.rec().comPort, c.port);
        EXPECT_EQ(s.rec().nodeNumber, c.node);
        EXPECT_EQ(s.line.lastPort(), c.port);
    }
}

// The drop file's graphics word sets ansiMode in each case. It reaches ansiTerminal only when the
// door passes graphicsFromDropFile; with the plain call "GR" still leaves ansiTerminal at 0.
TEST(StartDoor, TheDropFilesGraphicsWordIsTheTerminalsAnswerWhenTheDoorAsks) {
    struct Case {
        const char* name;
        const char* graphics;  ///< DOOR.SYS line 20
        bool fromDropFile;
        Flag wantAnsiTerminal;
    };
    const Case cases[] = {
        {"ANSI, asked", "GR", true, -1},
        {"ANSI, the classic start", "GR", false, 0},
        {"no ANSI, asked", "NG", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionDoor s;
        s.WriteDoorSys({{20, c.graphics}});
        s.WriteConfig({s.dir.File("DOOR.SYS"), "BBS", "A", "B"});
        s.SetArgs({s.dir.File("DOOR.CFG")});
        EXPECT_EQ(s.Run([&] {
            if (c.fromDropFile) StartDoor(s.door, {.graphicsFromDropFile = true});
            else StartDoor(s.door);
        }), 0);
        // The first letter decides the expected value: "GR" gives -1, the kit's true, and "NG"
        // gives 0.
        EXPECT_EQ(s.rec().ansiMode, c.graphics[0] == 'G' ? -1 : 0);
        EXPECT_EQ(s.rec().ansiTerminal, c.wantAnsiTerminal);
        EXPECT_EQ(s.line.output(), "") << "no probe was sent";
    }
}

// Four ways a configuration file can be unusable, each ending in the trap with its own error
// number. The 32768 characters are one more than 32767, and the megabyte without a line end checks
// that reading stops although no line is ever completed.
TEST(StartDoor, MissingShortOrOverlongConfigurationGoesToTheTrap) {
    struct Case {
        const char* name;
        std::optional<std::string> text;  ///< the configuration file; none when missing
        const char* shown;
        const char* logged;
        const char* second;  ///< the line under it, after the file's path
    };
    const std::string drop = "DOOR.SYS\r\n";
    const Case cases[] = {
        {"missing", std::nullopt, "File not found", "Hingework: ERROR #  53  in Line 10  ON ",
         ": opening failed: No such file or directory"},
        {"three lines", drop + "BBS\r\nA\r\n", "Input Past End",
         "Hingework: ERROR #  62  in Line 10  ON ",
         " needs 4 lines: drop file, BBS name, sysop first name, sysop last name"},
        // Longer than any text the kit holds; and no line end at all, however much follows.
        {"a line of 32768 characters", drop + "BBS\r\n" + std::string(32768, 'A') + "\r\nB\r\n",
         "Out of String Space", "Hingework: ERROR #  14  in Line 10  ON ", ""},
        {"no line ends", std::string(1 << 20, '\0'), "Out of String Space",
         "Hingework: ERROR #  14  in Line 10  ON ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionDoor s;
        s.WriteDoorSys();
        // Taken before the start and compared afterwards, to show that a failed start leaves the
        // drop file as it was.
        const std::string before = s.dir.Read("DOOR.SYS");
        // With no text the file is simply not written, which makes the "missing" case.
        if (c.text) s.dir.Write("DOOR.CFG", *c.text);
        s.SetArgs({s.dir.File("DOOR.CFG")});
        EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        EXPECT_TRUE(s.ScreenShows(std::string(c.shown) + "  Aborting......."));
        // An empty text means the case expects no particular second line, so nothing is checked
        // for it.
        if (*c.second != '\0') {
            const std::string want = s.dir.File("DOOR.CFG") + c.second;
            // The row holds 80 characters and the temporary path may be long, so the screen is
            // compared with the cut text and the notice with the full one.
            EXPECT_EQ(s.LocalRow(21), want.substr(0, 80));
            EXPECT_TRUE(s.console.NoticeSaid(want)) << s.LocalRow(21);
        }
        // rfind with position 0 can match only at the start, so this checks that the log begins
        // with the expected text.
        EXPECT_EQ(s.dir.Read("HNGWRK.ERR").rfind(c.logged, 0), 0u) << s.dir.Read("HNGWRK.ERR");
        EXPECT_EQ(s.dir.Read("DOOR.SYS"), before);
        EXPECT_EQ(s.line.output(), "");
    }
}

// Both exits are ordinary messages rather than faults: one for an argument of blanks only, one for
// a drop file whose name is not among the supported ones.
TEST(StartDoor, EarlyExitsShowTheirMessageAndEndWithZero) {
    {
        SessionDoor s({"   "});
        EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        // The message is 41 characters long, so it starts after 19 blanks to stand centred in 80
        // columns.
        EXPECT_EQ(s.console.RowText(20).substr(19, 41),
                  "No Configuration file has been specified!");
        // Cells are numbered along the rows, 80 to a row, with the colour in the high byte and the
        // character in the low one.
        EXPECT_EQ(s.console.Cell(7 * 80 + 19), (207 << 8) | '#');  // the banner's "E"
        EXPECT_FALSE(std::filesystem::exists(s.dir.File("HNGWRK.ERR")));
    }
    {
        SessionDoor s;
        // The file exists and can be read; it is the name CALLER.TXT that start-up does not
        // accept.
        s.dir.Write("CALLER.TXT", "x\r\n");
        s.WriteConfig({s.dir.File("CALLER.TXT"), "BBS", "A", "B"});
        s.SetArgs({s.dir.File("DOOR.CFG")});
        const int64_t start = s.clock.NowMs();
        EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        EXPECT_TRUE(s.ScreenShows(
            "Configuration error!  You must specify the path to one of the following:"));
        EXPECT_TRUE(s.ScreenShows("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,"));
        EXPECT_TRUE(s.ScreenShows("DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS, DOOR32.SYS,"));
        EXPECT_TRUE(s.ScreenShows("CHAIN.TXT or BBSDEV.DRP"));
        // The list of accepted names stays up for at least 3 * 989 = 2967 ms, and the line is
        // still unopened when the session ends.
        EXPECT_GE(s.clock.NowMs() - start, 3 * 989);
        EXPECT_EQ(s.line.opens(), 0);
    }
}

}  // namespace
}  // namespace hw
