// Every text drop-file format through the real lhall: the BBS's file read, the caller let in
// by the name it gives, Q at the menu, and the file written back as the BBS left it but for
// the minutes.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/e2e/door_harness.h"
#include "tests/support/fixture_files.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";

using test::Fixture;

// Lines of a text split at CR LF or LF.
std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string Eol(std::string_view text) { return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n"; }

// text with line n (1-based) replaced, in the text's own line ends.
std::string WithLine(const std::string& text, std::size_t n, const std::string& line) {
    std::vector<std::string> lines = LinesOf(text);
    lines.at(n - 1) = line;
    std::string out;
    for (const std::string& l : lines) out += l + Eol(text);
    return out;
}

std::string NowHhMm() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[8];
    std::strftime(buf, sizeof buf, "%H:%M", &tm);
    return buf;
}

struct Format {
    std::string name;                     // the test's name
    std::string file;                     // the drop file's name on disk and in DOOR.CFG
    std::string bytes;                    // the drop file, on COM1 (the harness's caller line)
    std::vector<std::string> configMore;  // DOOR.CFG lines 5 and on
    std::set<std::size_t> minutesLines;   // lines holding minutes, which the door may lower
    std::set<std::size_t> freeLines;      // lines the door rewrites with values of its own
    std::string doorSysBeside;            // USERINFO.DAT comes with a DOOR.SYS
};

void PrintTo(const Format& f, std::ostream* os) { *os << f.name; }

std::vector<Format> Formats() {
    const std::string doorSys = WithLine(Fixture("door_sys/remote_caller_crlf.sys"), 1, "COM1:");
    return {
        {"DoorSysCrLf", "DOOR.SYS", doorSys, {}, {19}, {}, ""},
        {"DoorSysLf", "door.sys",
         WithLine(Fixture("door_sys/remote_caller_lf.sys"), 1, "COM1:"), {}, {19}, {}, ""},
        {"CallinfoBbs", "CALLINFO.BBS",
         WithLine(Fixture("callinfo_bbs/remote_caller.bbs"), 29, "COM1"), {}, {5}, {9}, ""},
        {"SfdoorsDat", "SFDOORS.DAT", WithLine(Fixture("sfdoors_dat/remote_caller.dat"), 6, "1"),
         {}, {7}, {}, ""},
        {"UserinfoDat", "USERINFO.DAT", Fixture("userinfo_dat/remote_caller.dat"), {}, {8}, {}, doorSys},
        {"DorinfoDef", "DORINFO1.DEF", WithLine(Fixture("dorinfo_def/remote_caller.def"), 4, "COM1"),
         {}, {12}, {}, ""},
        {"GtuserBbs", "GTUSER.BBS", "K JOHN CALLER 1 19200,2400 ANSI 12/20/26 60 45 " + NowHhMm() + "\r\n",
         {"1", "1"}, {}, {}, ""},
        {"TribbsSys", "TRIBBS.SYS", WithLine(Fixture("tribbs_sys/blanks_kept.sys"), 12, "1"), {}, {7}, {},
         ""},
    };
}

class DropFileFormat : public ::testing::TestWithParam<Format> {};

TEST_P(DropFileFormat, ReadAtTheStartAndWrittenBackAtQ) {
    const Format& f = GetParam();
    test::TempDir dir;
    std::string cfg = f.file + "\r\nLanternhall Test BBS\r\nSam\r\nSysop\r\n";
    for (const std::string& l : f.configMore) cfg += l + "\r\n";
    dir.Write("DOOR.CFG", cfg);
    dir.Write(f.file, f.bytes);
    if (!f.doorSysBeside.empty()) dir.Write("DOOR.SYS", f.doorSysBeside);
    // Only the names the drop files give are let in.
    dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n2\r\nJOHN Q CALLER\r\nJOHN CALLER\r\n");
    dir.Write("LHALL.DAT", "Date\r\ndate\r\n");

    DoorRun door(dir.path(), {"DOOR.CFG"});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text() << door.local().Text();
    door.TypeCaller("Q\r");
    ASSERT_EQ(door.WaitExit(), 0) << door.local().Text();

    const std::string after = dir.Read(f.file);
    std::vector<std::string> was = LinesOf(f.bytes), now = LinesOf(after);
    ASSERT_EQ(now.size(), was.size()) << after;
    EXPECT_EQ(Eol(after), Eol(f.bytes));
    for (std::size_t n = 1; n <= now.size(); ++n) {
        SCOPED_TRACE("line " + std::to_string(n));
        const std::string& a = now[n - 1];
        const std::string& b = was[n - 1];
        if (f.minutesLines.count(n)) {
            // The minutes at the start, less the minute that may have turned while it ran.
            int start = std::stoi(b), left = std::stoi(a);
            EXPECT_TRUE(left == start || left == start - 1) << a;
            EXPECT_EQ(a[0] == ' ', b[0] == ' ');
        } else if (!f.freeLines.count(n)) {
            EXPECT_EQ(a, b);
        }
    }
    if (!f.doorSysBeside.empty()) {
        EXPECT_EQ(dir.Read("DOOR.SYS"), f.doorSysBeside);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("HNGWRK.ERR")));
}

// The drop file itself named on the command line, in a directory called local (no local
// test for that): no DOOR.CFG, the same caller, the same write-back. GTUSER.BBS takes its
// port and node from DOOR.CFG, so it is never named directly.
class NamedDropFile : public ::testing::TestWithParam<Format> {};

std::vector<Format> FormatsNamedDirectly() {
    std::vector<Format> named;
    for (const Format& f : Formats())
        if (f.configMore.empty()) named.push_back(f);
    return named;
}

TEST_P(NamedDropFile, OnTheCommandLineInADirectoryCalledLocal) {
    const Format& f = GetParam();
    test::TempDir dir;
    std::filesystem::create_directories(dir.File("usr/local/node1"));
    const std::string drop = "usr/local/node1/" + f.file;
    dir.Write(drop, f.bytes);
    if (!f.doorSysBeside.empty()) dir.Write("usr/local/node1/DOOR.SYS", f.doorSysBeside);
    dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n2\r\nJOHN Q CALLER\r\nJOHN CALLER\r\n");
    dir.Write("LHALL.DAT", "Date\r\ndate\r\n");

    DoorRun door(dir.path(), {dir.File(drop)});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text() << door.local().Text();
    door.TypeCaller("Q\r");
    ASSERT_EQ(door.WaitExit(), 0) << door.local().Text();
    EXPECT_EQ(LinesOf(dir.Read(drop)).size(), LinesOf(f.bytes).size()) << "written back whole";
    EXPECT_FALSE(door.local().Contains("Returning you to DOS")) << "no local test";
    EXPECT_FALSE(std::filesystem::exists(dir.File("HNGWRK.ERR")));
}

INSTANTIATE_TEST_SUITE_P(Formats, DropFileFormat, ::testing::ValuesIn(Formats()),
                         [](const ::testing::TestParamInfo<Format>& i) { return i.param.name; });
INSTANTIATE_TEST_SUITE_P(Formats, NamedDropFile, ::testing::ValuesIn(FormatsNamedDirectly()),
                         [](const ::testing::TestParamInfo<Format>& i) { return i.param.name; });

}  // namespace
}  // namespace hw::e2e
