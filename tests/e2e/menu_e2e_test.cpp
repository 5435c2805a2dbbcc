// The menu as a caller and a sysop meet it: the real lhall on two ptys.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/pty_pair.h"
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
    // The door stays while the caller reads it: a host clears the screen when the door ends.
    EXPECT_FALSE(door.WaitExit(2s).has_value()) << "ended within 2 s of the message";
    EXPECT_TRUE(door.caller().Contains("YOU DO NOT CURRENTLY HAVE ACCESS TO PRIVATE DOORS."));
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
    // Should this fail, the processes holding the terminal say whether another program
    // reached it (a pty of a finished test, numbered as this one now, opened by its path).
    EXPECT_NE(stty.find(" icanon"), std::string::npos)
        << stty << "held by " << ProcessesHolding(door.localPty().slavePath());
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

// The entry runs as a job of the sysop's terminal: the interrupt key ends the entry, not
// the door, and the terminal comes back to the door for the menu.
TEST_F(Menu, InterruptKeyOnTheSysopsTerminalEndsTheEntryNotTheDoor) {
    dir.Write("LHALL.DAT", "Long\r\nsleep 60; echo on > went-on.txt\r\n");
    DoorRun door(dir.path(), {"DOOR.CFG"});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text();
    door.TypeCaller("1\r");
    const auto foreground = [&] { return ::tcgetpgrp(door.localPty().master()); };
    // The door leads its own session's group; the entry's group takes the terminal. The
    // key waits for the program the shell forks (a shell catches the interrupt itself).
    const auto running = [&] {
        return foreground() > 0 && foreground() != door.pid() && TreeRuns(door.pid(), "sleep");
    };
    const auto until = std::chrono::steady_clock::now() + kDeadline;
    while (!door.WaitFor(running, 10ms))
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the entry never got the terminal";
    door.TypeLocal("\x03");
    ASSERT_TRUE(door.WaitFor([&] { return Count(door.callerBytes(), kPrompt) == 2; }))
        << door.caller().Text();
    EXPECT_FALSE(door.Exited());
    EXPECT_EQ(foreground(), door.pid());
    EXPECT_FALSE(std::filesystem::exists(dir.File("went-on.txt")));
    door.TypeCaller("q\r");
    EXPECT_EQ(door.WaitExit(), 0);
}

// Compact output on the real line: the caller's terminal shows cell for cell what exact
// output gives, through typing, a wrong answer, a backspace, a child door and the redraws,
// in fewer bytes. Each step waits for the same prompt count in both runs.
TEST_F(Menu, CompactOutputGivesTheCallerTheSameScreenInFewerBytes) {
    struct Run {
        const char* mode;
        std::vector<std::vector<Screen::Cell>> screens;
        std::vector<std::pair<int, int>> cursors;
        size_t bytes{0};
    };
    Run runs[] = {{"exact", {}, {}, 0}, {"compact", {}, {}, 0}};
    const std::string_view steps[] = {"xy\b\b9\r", "1\r", "2\b\r"};
    for (Run& run : runs) {
        SCOPED_TRACE(run.mode);
        DoorRun door(dir.path(), DoorOptions{{"DOOR.CFG"}, true, {{"HNGWRK_OUTPUT", run.mode}}});
        ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text();
        size_t prompts = 1;
        for (std::string_view keys : steps) {
            door.TypeCaller(keys);
            ++prompts;
            ASSERT_TRUE(door.WaitFor([&] { return Count(door.callerBytes(), kPrompt) == prompts; }))
                << keys << "\n" << door.caller().Text();
            door.WaitFor([] { return false; }, std::chrono::milliseconds(100));  // the rest of the draw
            std::vector<Screen::Cell> cells;
            for (int row = 1; row <= 24; ++row)
                for (int col = 1; col <= 80; ++col) cells.push_back(door.caller().At(row, col));
            run.screens.push_back(std::move(cells));
            run.cursors.emplace_back(door.caller().CursorRow(), door.caller().CursorCol());
        }
        run.bytes = door.callerBytes().size();
        door.TypeCaller("q\r");
        EXPECT_EQ(door.WaitExit(), 0);
    }
    ASSERT_EQ(runs[0].screens.size(), runs[1].screens.size());
    for (size_t step = 0; step < runs[0].screens.size(); ++step) {
        SCOPED_TRACE(steps[step]);
        EXPECT_EQ(runs[1].cursors[step], runs[0].cursors[step]);
        for (size_t i = 0; i < runs[0].screens[step].size(); ++i) {
            const Screen::Cell& e = runs[0].screens[step][i];
            const Screen::Cell& c = runs[1].screens[step][i];
            ASSERT_TRUE(e.text == c.text && e.fg == c.fg && e.bg == c.bg && e.bold == c.bold &&
                        e.blink == c.blink)
                << "row " << i / 80 + 1 << " column " << i % 80 + 1;
        }
    }
    EXPECT_LT(runs[1].bytes, runs[0].bytes);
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

// A caller gone before the door opened the line leaves its pty's number to the next pty
// made, another node's caller: a pty made after the door started is never taken for this
// call's. The door waits (in the shell that execs it) until the path is there; the other
// caller's pty is made well after the door's process started.
TEST_F(Menu, APtyMadeAfterTheDoorStartedIsNotTakenForTheCallers) {
    DoorOptions options;
    options.args = {"DOOR.CFG"};
    options.callerLine = false;
    options.env["HNGWRK_COM1"] = dir.File("line");
    options.runAs = {"/bin/sh", "-c", "while [ ! -e line ]; do sleep 0.01; done; exec \"$0\" \"$@\""};
    DoorRun door(dir.path(), options);
    std::this_thread::sleep_for(100ms);
    test::PtyPair other(25, 80);
    termios was{};
    ASSERT_EQ(::tcgetattr(other.slave(), &was), 0);
    std::filesystem::create_symlink(other.slavePath(), dir.File("line"));
    // The error trap's end: the message, its two seconds, the log.
    EXPECT_EQ(door.WaitExit(), 0) << door.local().Text();
    EXPECT_TRUE(door.local().Contains("Device unavailable  Aborting")) << door.local().Text();
    std::vector<std::string> log = FileLines(dir.File("HNGWRK.ERR"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("Hingework: ERROR #  68 ", 0), 0u) << log[0];
    termios now{};
    ASSERT_EQ(::tcgetattr(other.slave(), &now), 0);
    EXPECT_EQ(TermiosDifference(was, now), "");
    EXPECT_EQ(other.DrainMaster(), "") << "the other caller was written to";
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

// A UTF-8 caller's keys: an é is taken as the PC's é; overlong forms of `/` and `A` and a
// UTF-16 surrogate are no characters and come in as `?`.
TEST_F(Menu, Utf8CallersOverlongFormsAndSurrogatesAreRefused) {
    DoorRun door(dir.path(), DoorOptions{{"DOOR.CFG"}, true, {{"HNGWRK_CHARSET", "utf8"}}});
    ASSERT_TRUE(door.WaitForLocal(kPrompt)) << door.local().Text();
    door.TypeCaller("\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf\xc1\x81\xed\xa0\x80\xc3\xa9");
    const std::string echoed = std::string(kPrompt) + "?????\u00e9";
    ASSERT_TRUE(door.WaitFor([&] { return door.local().Row(door.local().FindRow(kPrompt)).ends_with(echoed); }))
        << door.local().Text();
    door.TypeCaller("\rQ\r");
    EXPECT_EQ(door.WaitExit(), 0);
}

// The door-author guide's door, which runs no graphics detection, as a menu entry on the
// caller's line: with HNGWRK_CHARSET=utf8 the caller's first answer takes a typed é.
TEST_F(Menu, AKitDoorWithoutGraphicsDetectionTakesAUtf8CallersKeysFromTheFirst) {
    dir.Write("LHALL.DAT", std::string("Hello\r\n") + HW_HELLO_DOOR + " DOOR.CFG\r\n");
    DoorRun door(dir.path(), DoorOptions{{"DOOR.CFG"}, true, {{"HNGWRK_CHARSET", "utf8"}}});
    ASSERT_TRUE(door.WaitForLocal(kPrompt)) << door.local().Text();
    door.TypeCaller("1\r");
    ASSERT_TRUE(door.WaitForLocal("Your favourite colour?")) << door.local().Text();
    door.TypeCaller("cr\xc3\xa8me \xc3\xa9\r");
    ASSERT_TRUE(door.WaitForLocal("you like cr\u00e8me \u00e9.")) << door.local().Text();
    door.TypeCaller("\r");
    ASSERT_TRUE(door.WaitForLocal(kPrompt)) << door.local().Text();
    door.TypeCaller("Q\r");
    EXPECT_EQ(door.WaitExit(), 0);
}

// While the door runs, its drop file is swapped for another: a link to another user's file
// planted in its place, or the BBS's new drop file for the node's next caller renamed over
// it. The write-back leaves what is there now alone and says why in the log.
TEST_F(Menu, ADropFileSwappedDuringTheCallIsNotWrittenBack) {
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a planted link" : "the next caller's drop file");
        WriteDoorFiles(dir.path(), DoorSysLines());
        std::filesystem::remove(dir.File("HNGWRK.ERR"));
        DoorRun door(dir.path(), {"DOOR.CFG"});
        ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text();
        const std::string other = "someone else's file\n";
        dir.Write("other", other);
        std::filesystem::permissions(dir.File("other"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
        const std::filesystem::path next = dir.File("DOOR.SYS.next");
        if (link) {
            std::filesystem::create_symlink(dir.File("other"), next);
        } else {
            dir.Write("DOOR.SYS.next", other);
        }
        std::filesystem::rename(next, dir.File("DOOR.SYS"));
        door.TypeCaller("Q\r");
        ASSERT_EQ(door.WaitExit(), 0);
        EXPECT_EQ(std::filesystem::is_symlink(dir.File("DOOR.SYS")), link);
        EXPECT_EQ(dir.Read("other"), other);
        EXPECT_EQ(dir.Read("DOOR.SYS"), other);
        const std::vector<std::string> log = FileLines(dir.File("HNGWRK.ERR"));
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("not written back"), std::string::npos) << log[0];
        std::filesystem::remove(dir.File("other"));
        std::filesystem::remove(dir.File("DOOR.SYS"));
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

namespace hw::e2e {
namespace {

// A caller who stops reading while the door writes a long menu: the sysop's end key still
// ends the call at once (not when the line's half-minute stall limit runs out), the drop
// file is written back, and nothing more is sent to the stalled line.
TEST_F(Menu, TheEndKeyActsWhileAStoppedCallerStallsTheOutput) {
    std::string list;
    for (int k = 1; k <= 4000; ++k) list += "\"Door number " + std::to_string(k) + "\"\r\ntrue\r\n";
    dir.Write("LHALL.DAT", list);
    DoorRun door(dir.path(), {"DOOR.CFG"});
    door.StopReadingCaller();
    // Stalled: what the door sends to the sysop's terminal stands still for half a second
    // (the sysop's screen follows the caller's, so it stops where the caller's line did).
    bool stalled = false;
    for (int tries = 0; tries < 20 && !stalled; ++tries) {
        const size_t before = door.localBytes().size();
        stalled = !door.WaitFor([&] { return door.localBytes().size() != before; }, 500ms);
    }
    ASSERT_TRUE(stalled) << door.local().Text();
    EXPECT_FALSE(door.Exited()) << "stalled, not ended";
    EXPECT_FALSE(door.local().Contains("Door number 4000")) << "the caller's line took everything";

    door.TypeLocal("\x1b[19~");  // F8
    const auto endKeyAt = std::chrono::steady_clock::now();
    ASSERT_EQ(door.WaitExit(5s), 0) << "the end key waited for the stall limit";
    EXPECT_LT(std::chrono::steady_clock::now() - endKeyAt, 2s);
    EXPECT_EQ(DropLines().at(16), "01-05-95") << "the drop file is written back";
}

}  // namespace
}  // namespace hw::e2e
