// DOOR32.SYS as today's BBS hosts hand it over: the real lhall with its caller on a socket
// inherited as descriptor 7, and with a handle that is not open, which puts the caller on
// standard input/output and leaves the sysop's console headless.
#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";

std::vector<std::string> Door32Lines(std::string_view commType, std::string_view handle) {
    return {std::string(commType), std::string(handle), "38400", "Some Host 1.0", "42",
            "Jane Roe", "Janie", "100", "47", "1", "3"};
}

class Door32 : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n1\r\nJANE ROE\r\n");
        dir.Write("LHALL.DAT", "Date\r\ndate\r\n");
    }
    test::TempDir dir;
};

TEST_F(Door32, CallerOnASocketInheritedAsDescriptorSeven) {
    // Comm type 0 with a live socket, as several hosts write it: the socket is the line.
    const std::string file = CrLfLines(Door32Lines("0", "7"));
    WriteDoorFiles(dir.path(), Door32Lines("0", "7"), "door32.sys");
    DoorOptions options{{"DOOR.CFG"}, false, {}};
    options.socketAs = 7;
    DoorRun door(dir.path(), options);
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text();
    EXPECT_EQ(door.caller().Row(1), " 1 Date");
    // The sysop's terminal is the console: it shows the same menu and the status line.
    // (Waited for on its own: a frame is drawn top down, and may be read in two pieces.)
    ASSERT_TRUE(door.WaitForLocal(kPrompt)) << door.local().Text();
    ASSERT_TRUE(door.WaitForLocal("Jane Roe")) << door.local().Text();
    EXPECT_GT(door.local().FindRow("Jane Roe"), door.local().FindRow(kPrompt)) << door.local().Text();
    door.TypeCaller("Q\r");
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(dir.Read("door32.sys"), file) << "DOOR32.SYS is never written back";
}

TEST_F(Door32, HandleNotOpenPutsTheCallerOnStandardIo) {
    for (std::string_view commType : {"2", "0"}) {
        SCOPED_TRACE(commType);
        WriteDoorFiles(dir.path(), Door32Lines(commType, "-1"), "DOOR32.SYS");
        // No caller pty: standard input/output (the pty the door was started on) is the
        // caller's line, with or without /FD.
        for (std::vector<std::string> args :
             {std::vector<std::string>{"DOOR.CFG"}, std::vector<std::string>{"DOOR.CFG", "/FD"}}) {
            SCOPED_TRACE(args.size());
            DoorRun door(dir.path(), DoorOptions{args, false, {}});
            ASSERT_TRUE(door.WaitForLocal(kPrompt)) << door.local().Text();
            // Headless console: the caller's screen gets only the door's own output, never
            // the sysop's status lines.
            EXPECT_EQ(door.local().FindRow("Jane Roe"), 0) << door.local().Text();
            door.TypeLocal("Q\r");
            EXPECT_EQ(door.WaitExit(), 0);
        }
    }
}

TEST_F(Door32, HeadlessStartUpFailureIsToldOnStandardError) {
    // The caller is on standard input/output; the BBS sends the door's errors to a log.
    dir.Write("DOOR.CFG", "DOOR32.SYS\r\nBBS\r\nSam\r\nSysop\r\n");
    DoorOptions options{{"DOOR.CFG"}, false, {}};
    options.stderrPath = dir.File("door.log");
    DoorRun door(dir.path(), options);
    EXPECT_EQ(door.WaitExit(std::chrono::seconds(20)), 0);
    const std::string log = dir.Read("door.log");
    EXPECT_NE(log.find("lhall: Error reading System File!! DOOR32.SYS\n"), std::string::npos) << log;
    EXPECT_NE(log.find("lhall: ERROR! File not found (error 53 at location 77)  Aborting\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(door.localBytes().find("ERROR"), std::string::npos) << "nothing on the caller's line";
    EXPECT_NE(dir.Read("HNGWRK.ERR").find("ERROR #  53  in Line 77"), std::string::npos);
}

}  // namespace
}  // namespace hw::e2e
