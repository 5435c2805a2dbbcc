// The menu program on a headless console, a scripted line and the manual clock, in a
// directory of its own: the paths the end-to-end cases do not reach.
#include "app/menu.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "tests/support/door_rig.h"

namespace lhall {
namespace {

// One run of the menu in a directory of its own, which is the current directory while the
// object lives (the menu opens LHALL.CFG and LHALL.DAT by bare name).
struct MenuRun {
    hw::test::SessionDoor s{{"DOOR.CFG"}};
    std::filesystem::path home = std::filesystem::current_path();

    MenuRun() {
        if (::chdir(s.dir.path().c_str()) != 0) throw std::runtime_error("chdir");
        s.WriteConfig({"DOOR.SYS", "Test BBS", "Sam", "Sysop"});
        s.WriteDoorSys({{20, "GR"}});
        s.dir.Write("LHALL.CFG", "a\r\nb\r\nc\r\nd\r\n0\r\n");
        s.dir.Write("LHALL.DAT", "Date\r\ndate\r\nWho\r\nwho\r\n");
    }
    ~MenuRun() { (void)::chdir(home.c_str()); }

    int Run() {
        return s.Run([&] { RunMenu(s.door); });
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::string log = s.dir.Read("HNGWRK.ERR");
        for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(log.substr(at, end - at));
        return lines;
    }
};

TEST(MenuProgram, FaultsOfTheMenuFilesAreShownLocallyAndLogged) {
    struct Case {
        std::string_view name;
        std::string cfg, dat;  // "" = the file is missing
        std::vector<std::string> shown;
        std::string logged;  // the log line up to its date
    };
    const Case kCases[] = {
        {"missing access list names itself", "", "Date\r\ndate\r\n",
         {"FILE LHALL.CFG NOT FOUND."}, "Hingework: ERROR #  53  AT LINE  4  ON "},
        {"access list shorter than its count", "a\r\nb\r\nc\r\nd\r\n3\r\nJOHN SMITH\r\n", "Date\r\ndate\r\n",
         {"ERROR # 62 NOT DEFINED FOR THIS PROGRAM.", "Please report this error to the author"},
         "Hingework: ERROR #  62  AT LINE  4  ON "},
        {"door list without one whole entry", "a\r\nb\r\nc\r\nd\r\n0\r\n", "Only a title\r\n",
         {"ERROR # 9 NOT DEFINED FOR THIS PROGRAM."}, "Hingework: ERROR #  9  AT LINE  8  ON "},
        {"access list that is a FIFO", "fifo", "Date\r\ndate\r\n",
         {"FILE LHALL.CFG IS NOT A REGULAR FILE."}, "Hingework: ERROR #  75  AT LINE  4  ON "},
        {"door list past the size bound", "a\r\nb\r\nc\r\nd\r\n0\r\n", "huge",
         {"FILE LHALL.DAT IS LARGER THAN 16 MB."}, "Hingework: ERROR #  14  AT LINE  8  ON "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MenuRun m;
        std::filesystem::remove(m.s.dir.File("LHALL.CFG"));
        std::filesystem::remove(m.s.dir.File("LHALL.DAT"));
        // "fifo" is a FIFO nobody writes; "huge" a sparse file one byte past 16 MiB.
        for (const auto& [name, text] : {std::pair{"LHALL.CFG", c.cfg}, std::pair{"LHALL.DAT", c.dat}}) {
            const std::string path = m.s.dir.File(name);
            if (text == "fifo") ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            else if (text == "huge") ASSERT_EQ(::truncate(m.s.dir.Write(name, "").c_str(), (16 << 20) + 1), 0);
            else if (!text.empty()) m.s.dir.Write(name, text);
        }
        EXPECT_EQ(m.Run(), 0);
        for (const std::string& text : c.shown) EXPECT_TRUE(m.s.ScreenShows(text)) << text;
        EXPECT_EQ(m.s.line.output().find("NOT"), std::string::npos);  // the caller sees none of it
        std::vector<std::string> log = m.LogLines();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind(c.logged, 0), 0u) << log[0];
    }
}

TEST(MenuProgram, PromptGoesBelowTheEntriesButNeverPastRow23) {
    for (int count : {21, 25}) {
        SCOPED_TRACE(count);
        MenuRun m;
        std::string list;
        for (int k = 1; k <= count; ++k) list += "Door " + std::to_string(k) + "\r\ntrue\r\n";
        m.s.dir.Write("LHALL.DAT", list);
        m.s.line.Feed("Q\r");
        EXPECT_EQ(m.Run(), 0);
        std::string out = m.s.line.output();
        EXPECT_NE(out.find("\x1b[23;12f\x1b[1;35;40mWHICH?(Q to quit)"), std::string::npos);
        if (count == 25) {  // entries past the 23rd are written on row 23 as well
            EXPECT_NE(out.find("\x1b[23;1f\x1b[1;35;40m 25 Door 25"), std::string::npos);
        }
    }
}

TEST(MenuProgram, CallerWithoutAnsiGetsTheRowsOneAfterAnother) {
    MenuRun m;
    m.s.WriteDoorSys({{20, "NG"}});
    m.s.line.Feed("Q\r");
    EXPECT_EQ(m.Run(), 0);
    std::string out = m.s.line.output();
    EXPECT_NE(out.find(" 1 Date 2 WhoWHICH?(Q to quit)"), std::string::npos) << out;
    EXPECT_EQ(out.substr(0, out.find("WHICH?")).find('\x1b'), std::string::npos);
}

TEST(MenuProgram, IdleCallerIsSentBackAfterFourMinutes) {
    MenuRun m;
    EXPECT_EQ(m.Run(), 0);
    std::string out = m.s.line.output();
    EXPECT_NE(out.find("Keyboard timeout after 4.0 minutes . . ."), std::string::npos);
    // The inactivity watch ends the door before the prompt's own limit could draw the menu
    // again: the prompt went out once.
    EXPECT_EQ(out.find("WHICH?"), out.rfind("WHICH?"));
}

}  // namespace
}  // namespace lhall
