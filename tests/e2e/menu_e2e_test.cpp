// The menu as a caller and a sysop meet it: the real lhall on two ptys.
#include <sys/stat.h>
#include <termios.h>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";

// Entry 1 leaves marks of how it ran: that it ran, the terminal mode it was handed, and
// a line of its own to the caller over the line the door keeps open.
constexpr std::string_view kMenuList =
    "Leave a mark\r\n"
    "echo ran >> ran.txt; stty -a > stty.txt; printf 'child on the line\\r\\n' > \"$HNGWRK_COM1\"\r\n"
    "\"Date, and time\"\r\n"
    "date\r\n";

size_t Count(std::string_view haystack, std::string_view needle) {
    size_t n = 0;
    for (size_t at = haystack.find(needle); at != std::string_view::npos;
         at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        WriteDoorFiles(dir.path(), DoorSysLines());
        dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n2\r\nJohn Doe\r\nJANE ROE\r\n");
        dir.Write("LHALL.DAT", kMenuList);
    }
    std::vector<std::string> DropLines() const { return FileLines(dir.File("DOOR.SYS")); }

    test::TempDir dir;
};

TEST_F(Menu, CallerNotListedIsTurnedAway) {
    dir.Write("LHALL.CFG", "a\r\nb\r\nc\r\nd\r\n1\r\nJohn Doe\r\n");
    DoorRun door(dir.path(), {"DOOR.CFG"});
    ASSERT_TRUE(door.WaitForCaller("YOU DO NOT CURRENTLY HAVE ACCESS TO PRIVATE DOORS."))
        << door.caller().Text();
    EXPECT_EQ(door.WaitExit(), 0);
    const int row = door.caller().FindRow("YOU DO NOT");
    Screen::Cell c = door.caller().At(row, door.caller().Row(row).find("YOU") + 1);
    EXPECT_EQ(c.fg, 1);  // light red: red, bold
    EXPECT_TRUE(c.bold);
    EXPECT_EQ(Count(door.callerBytes(), kPrompt), 0u);
    // Turned away is still a normal end: the drop file goes back to the BBS.
    EXPECT_EQ(DropLines().at(16), "01-05-95");
}

TEST_F(Menu, AnsiCallerSeesNumberedRowsAndThePromptBelowThem) {
    DoorRun door(dir.path(), {"DOOR.CFG"});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text();
    Screen& s = door.caller();
    EXPECT_EQ(s.Row(1), " 1 Leave a mark");
    EXPECT_EQ(s.Row(2), " 2 Date, and time");
    EXPECT_EQ(s.Row(3), "");
    // The prompt is on row count + 2, starting just after the last entry's text.
    EXPECT_EQ(s.Row(4), std::string(17, ' ') + std::string(kPrompt));
    Screen::Cell entry = s.At(1, 2);
    EXPECT_EQ(entry.text, "1");
    EXPECT_EQ(entry.fg, 5);  // light magenta: magenta, bold
    EXPECT_TRUE(entry.bold);
    EXPECT_EQ(s.At(4, 18).fg, 5);
    // The sysop sees the same rows on the local screen.
    ASSERT_TRUE(door.WaitForLocal(kPrompt)) << door.local().Text();
    EXPECT_EQ(door.local().Row(1), " 1 Leave a mark");
    EXPECT_EQ(door.local().FindRow(kPrompt), 4);
    door.TypeCaller("Q\r");
    EXPECT_EQ(door.WaitExit(), 0);
}

TEST_F(Menu, ChosenEntryRunsAndTheMenuComesBack) {
    DoorRun door(dir.path(), {"DOOR.CFG"});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text();
    door.TypeCaller("1abc\r");
    ASSERT_TRUE(door.WaitFor([&] { return Count(door.callerBytes(), kPrompt) == 2; }))
        << door.caller().Text();
    EXPECT_EQ(dir.Read("ran.txt"), "ran\n");
    EXPECT_NE(door.callerBytes().find("child on the line\r\n"), std::string::npos);
    // The sysop's terminal was handed over in its normal mode.
    std::string stty = dir.Read("stty.txt");
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_EQ(door.caller().Row(1), " 1 Leave a mark");

    // Answers that name no entry draw the menu again and run nothing.
    for (std::string_view answer : {"0\r", "3\r", "\r"}) {
        size_t before = Count(door.callerBytes(), kPrompt);
        door.TypeCaller(answer);
        ASSERT_TRUE(door.WaitFor([&] { return Count(door.callerBytes(), kPrompt) == before + 1; }))
            << "answer " << answer;
    }
    EXPECT_EQ(dir.Read("ran.txt"), "ran\n");
    door.TypeCaller("q\r");
    EXPECT_EQ(door.WaitExit(), 0);
}

TEST_F(Menu, QuitWritesTheMinutesLeftBack) {
    const std::vector<std::string> before = DoorSysLines();
    DoorRun door(dir.path(), {"DOOR.CFG"});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text();
    door.TypeCaller("Q\r");
    ASSERT_EQ(door.WaitExit(), 0);
    std::vector<std::string> after = DropLines();
    ASSERT_EQ(after.size(), 52u);
    // 47 minutes at the start, less the minute that may have turned while it ran.
    EXPECT_TRUE(after[18] == "47" || after[18] == "46") << after[18];
    for (size_t i = 0; i < after.size(); ++i) {
        if (i == 18) continue;
        std::string want = i == 16 ? "01-05-95" : before[i];  // the date is rewritten as MM-DD-YY
        EXPECT_EQ(after[i], want) << "line " << i + 1;
    }
    EXPECT_EQ(door.caller().Row(4), std::string(17, ' ') + std::string(kPrompt) + "Q");  // echoed
}

TEST_F(Menu, HangingUpEndsTheDoorWithTheDropFileWrittenBack) {
    DoorRun door(dir.path(), {"DOOR.CFG"});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text();
    door.HangUpCaller();
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_TRUE(door.local().Contains("Carrier lost")) << door.local().Text();
    std::vector<std::string> after = DropLines();
    ASSERT_EQ(after.size(), 52u);
    EXPECT_EQ(after[16], "01-05-95");  // rewritten, not left as the BBS wrote it
}

TEST_F(Menu, MissingListFileIsReportedOnTheLocalScreenOnly) {
    std::filesystem::remove(dir.File("LHALL.DAT"));
    DoorRun door(dir.path(), {"DOOR.CFG"});
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_TRUE(door.local().Contains("FILE LHALL.DAT NOT FOUND.")) << door.local().Text();
    EXPECT_EQ(door.callerBytes().find("NOT FOUND"), std::string::npos);
    // The error is logged by the shut-down, which still writes the drop file back.
    std::vector<std::string> log = FileLines(dir.File("HNGWRK.ERR"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Hingework: ERROR #  53  AT LINE  8  ON ", 0), 0u) << log[0];
    EXPECT_EQ(DropLines().at(16), "01-05-95");
}

TEST_F(Menu, AFifoInAFilesPlaceIsReportedWithoutWaitingOnIt) {
    struct Case {
        std::string_view file, shown, logged;
    };
    const Case kCases[] = {
        {"LHALL.DAT", "FILE LHALL.DAT IS NOT A REGULAR FILE.", "Hingework: ERROR #  75  AT LINE  8  ON "},
        {"DOOR.SYS", "Path/File access error", "Hingework: ERROR #  75  in Line 30  ON "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        test::TempDir here;
        WriteDoorFiles(here.path(), DoorSysLines());
        here.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n0\r\n");
        here.Write("LHALL.DAT", kMenuList);
        std::filesystem::remove(here.File(c.file));
        ASSERT_EQ(::mkfifo(here.File(c.file).c_str(), 0644), 0);
        DoorRun door(here.path(), {"DOOR.CFG"});
        EXPECT_EQ(door.WaitExit(), 0);
        EXPECT_TRUE(door.local().Contains(c.shown)) << door.local().Text();
        std::vector<std::string> log = FileLines(here.File("HNGWRK.ERR"));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind(c.logged, 0), 0u) << log[0];
    }
}

TEST(LocalMenu, LeavesTheTerminalAsItFoundIt) {
    test::TempDir dir;
    dir.Write("LHALL.CFG", "a\nb\nc\nd\n0\n");
    dir.Write("LHALL.DAT", kMenuList);
    DoorOptions options;
    options.args = {"LOCAL"};
    options.callerLine = false;
    DoorRun door(dir.path(), options);
    const termios before = door.localTermiosAtStart();
    ASSERT_TRUE(before.c_lflag & ICANON);
    ASSERT_TRUE(door.WaitForLocal(kPrompt)) << door.local().Text();
    EXPECT_EQ(door.local().Row(2), " 2 Date, and time");
    door.TypeLocal("q\r");
    ASSERT_EQ(door.WaitExit(), 0);
    termios after{};
    ASSERT_EQ(tcgetattr(door.localPty().slave(), &after), 0);
    EXPECT_EQ(TermiosDifference(before, after), "");
}

}  // namespace
}  // namespace hw::e2e
