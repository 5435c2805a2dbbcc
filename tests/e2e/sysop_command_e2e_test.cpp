// The sysop's own command line of the real lhall: --help, -h, --version and --check print
// and exit without opening the caller's line, writing a file or touching HNGWRK.ERR.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

// Gives one "name size" string per directory entry, such as "DOOR.CFG 33", so two listings differ
// when an entry appears, disappears or changes length. Contents and times are not compared, and a
// set makes the order of the directory walk irrelevant.
std::set<std::string> Listing(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.insert(e.path().filename().string() + " " +
                     std::to_string(std::filesystem::file_size(e.path())));
    return names;
}

class SysopCommand : public ::testing::Test {
protected:
    // Runs lhall with args; the sysop's terminal shows what it printed.
    struct Ran {
        // An empty optional compares unequal to every number, so a run without an exit code fails
        // the tests' comparison with 0 or 1.
        std::optional<int> exit;
        std::string shown;
        std::string callerBytes;
    };
    // Brackets one complete run between two listings of the directory. A test must write its input
    // files before calling this, or they would not be in the first listing. The comparison is an
    // EXPECT, so a mismatch fails the test but the results still come back for the caller's own
    // checks.
    Ran Run(DoorOptions options) {
        const std::set<std::string> before = Listing(dir.path());
        DoorRun door(dir.path(), options);
        Ran r;
        // Waiting comes before the output is collected, so the strings below hold the whole run
        // and not just its beginning.
        r.exit = door.WaitExit();
        r.shown = door.localBytes();  // all of it: a long report scrolls off the screen
        r.callerBytes = door.callerBytes();
        EXPECT_EQ(Listing(dir.path()), before) << "no file is written, HNGWRK.ERR included";
        return r;
    }
    // gtest builds a new fixture for each TEST_F, so tests never see each other's files. Several
    // runs inside one test do share this directory, and what one case writes is still there for
    // the next.
    test::TempDir dir;
};

TEST_F(SysopCommand, HelpAndVersionPrintAndExitZero) {
    WriteDoorFiles(dir.path(), DoorSysLines());
    const std::pair<std::string, std::string> cases[] = {
        {"--help", "Usage: lhall DOOR.CFG [/FD]"},
        {"-h", "lhall --check DOOR.CFG|DROPFILE [/FD] [--line=LINE]"},
        {"--version", "Lanternhall v1.2 (Hingework 1.2)"},
    };
    for (const auto& [word, want] : cases) {
        SCOPED_TRACE(word);
        Ran r = Run({{word}, true, {}});
        EXPECT_EQ(r.exit, 0);
        EXPECT_NE(r.shown.find(want), std::string::npos) << r.shown;
        EXPECT_EQ(r.shown.find("ERROR"), std::string::npos) << r.shown;
        EXPECT_EQ(r.callerBytes, "");
    }
}

TEST_F(SysopCommand, CheckShowsWhatTheDoorWouldUseWithoutOpeningTheLine) {
    // The BBS wrote door.sys; the configuration names DOOR.SYS.
    WriteDoorFiles(dir.path(), DoorSysLines(), "door.sys");
    // Written after WriteDoorFiles so that this configuration, with the name in capitals, is the
    // one the check reads. The file on disk is in lower case, which is why the report is expected
    // to add "found as".
    dir.Write("DOOR.CFG", "DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n");
    Ran r = Run({{"--check", "DOOR.CFG"}, true, {}});
    EXPECT_EQ(r.exit, 0) << r.shown;
    // Two of these texts stop short on purpose: the pty number after /dev/pts/ changes from run to
    // run, and "found as" is matched without the name that follows it.
    for (std::string_view want : {"Drop file found: DOOR.SYS (found as", "Drop file: DOOR.SYS (kind 3)",
                                  "line 10: Jane Roe", "security level: 100", "device: /dev/pts/",
                                  "telnet: off until the caller sends a telnet command (auto: a device)",
                                  "charset: cp437", "lhall would start."})
        EXPECT_NE(r.shown.find(want), std::string::npos) << want << "\n" << r.shown;
    EXPECT_EQ(r.callerBytes, "") << "the caller's line is never opened";
}

TEST_F(SysopCommand, CheckOfADoor32CallerOnASocketNamesTheDescriptor) {
    WriteDoorFiles(dir.path(),
                   {"2", "7", "38400", "Host", "1", "Jane Roe", "JR", "10", "60", "1", "1"},
                   "DOOR32.SYS");
    struct Case {
        std::map<std::string, std::string> env;
        std::string_view telnet, charset;
    };
    // The first case leaves HNGWRK_TELNET unset and so expects the automatic choice to be
    // explained. The second sets "ON" and expects "on" in the report, so the value is accepted in
    // either case and shown in lower case.
    const Case cases[] = {
        {{{"HNGWRK_CHARSET", "auto"}},
         "telnet: off until the caller sends a telnet command (auto: a socket that is not TCP)",
         "charset: auto (decided by the probe when the caller connects)"},
        {{{"HNGWRK_TELNET", "ON"}, {"HNGWRK_CHARSET", "utf8"}}, "telnet: on (HNGWRK_TELNET=on)",
         "charset: utf8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.telnet);
        DoorOptions options{{"--check", "DOOR.CFG"}, false, c.env};
        // Must equal the second line of the DOOR32.SYS above, since that number is the handle the
        // check looks up.
        options.socketAs = 7;
        Ran r = Run(options);
        EXPECT_EQ(r.exit, 0) << r.shown;
        // The literals are wrapped because a braced list in a range-for needs a single element
        // type, and c.telnet and c.charset are already string_views.
        for (std::string_view want : {std::string_view("Drop file: DOOR32.SYS (kind 11)"),
                                      std::string_view("handle 7 is an inherited"),
                                      std::string_view("descriptor 7: socket (not TCP)"), c.telnet, c.charset})
            EXPECT_NE(r.shown.find(want), std::string::npos) << want << "\n" << r.shown;
        EXPECT_EQ(r.callerBytes, "");
    }
}

// Each way straight from the host: a drop file named on the command line, BBSDEV_DRP, a
// line the door would connect to, CHAIN.TXT, and a BBSDEV.DRP that is refused.
TEST_F(SysopCommand, CheckOnEachWayStraightFromTheHost) {
    dir.Write("DOOR32.SYS", CrLfLines({"2", "-1", "38400", "Host 1.0", "1", "Jane Roe", "JR", "50", "60", "1", "1"}));
    // Indexes count from 0: items 5 and 6 become "screen: 132x50", item 11 becomes the utf8
    // charset and item 15 the sysop's name. The security level and minutes expected below appear
    // nowhere in this list, so the door supplies them itself.
    const std::vector<std::string> drp = {"1.0", "stdio", "", "Jane Roe", "u-1", "132", "50", "Y", "N", "",
                                          "", "UTF-8", "en", "Host 1.0", "Lantern Point", "Sam Sysop",
                                          "sysop", "3", "N"};
    // The report is still expected to say BBSDEV.DRP, kind 13: a file named through BBSDEV_DRP may
    // have any name.
    dir.Write("node3.drp", CrLfLines(drp));
    std::vector<std::string> narrow = drp;
    narrow[5] = "0";
    dir.Write("BBSDEV.DRP", CrLfLines(narrow));
    std::vector<std::string> chain(32, "0");
    chain[2] = "Jane Roe", chain[13] = "1", chain[14] = "1", chain[19] = "38400", chain[21] = "Night Owl";
    dir.Write("CHAIN.TXT", CrLfLines(chain));
    struct Case {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int exit;
        std::vector<std::string_view> shown;
    };
    // All input files are written before the loop and a check changes none of them, so the cases
    // do not depend on their order. The tcp case expects exit 0 although the test opens no
    // listener, because the check only describes the connection.
    const Case cases[] = {
        {{"--check", "DOOR32.SYS"}, {{"HNGWRK_SYSOP", "Ada"}}, 0,
         {"No configuration file: the drop file is named on the command line",
          "Drop file: DOOR32.SYS (kind 11)", "BBS name: Host 1.0 (the drop file)", "sysop: Ada (HNGWRK_SYSOP)"}},
        {{"--check"}, {{"BBSDEV_DRP", "node3.drp"}}, 0,
         {"the drop file is named by BBSDEV_DRP", "Drop file: BBSDEV.DRP (kind 13)",
          "security level: 2147483647", "minutes left: 32767", "sysop: Sam Sysop (the drop file)",
          "BBSDEV.DRP comm type 2, handle -1", "charset: utf8 (the drop file's encoding UTF-8)",
          "screen: 132x50 (the drop file)"}},
        {{"--check", "DOOR32.SYS", "--line=tcp:127.0.0.1:2323"}, {}, 0,
         {"named by --line=tcp:127.0.0.1:2323",
          "connects to tcp:127.0.0.1:2323 within 5 s (not tried by the check)"}},
        {{"--check", "CHAIN.TXT"}, {}, 0,
         {"Drop file: CHAIN.TXT (kind 12)", "BBS name: Night Owl (the drop file)", "port 1 without /FD"}},
        {{"--check", "BBSDEV.DRP"}, {}, 1,
         {"lhall would not start: error 5 (Illegal Function Call) at location 79: BBSDEV.DRP line 6: "
          "a width of 0"}},
        {{"--check", "DOOR32.SYS", "--line=tcp:nohost"}, {}, 1,
         {"lhall would not start: --line=tcp:nohost names no line"}},
    };
    for (const Case& c : cases) {
        // A lone --check has no second argument to read, so that case is labelled by its variable
        // instead.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "BBSDEV_DRP");
        Ran r = Run({c.args, true, c.env});
        EXPECT_EQ(r.exit, c.exit) << r.shown;
        for (std::string_view want : c.shown) EXPECT_NE(r.shown.find(want), std::string::npos) << want << "\n" << r.shown;
        EXPECT_EQ(r.callerBytes, "");
    }
}

TEST_F(SysopCommand, CheckSaysWhyTheDoorWouldNotStart) {
    struct Case {
        const char* name;
        // Stored as a function so that each DOOR.CFG is written just before its own run; written
        // while the table is built, the last one would replace the others.
        std::function<void()> setup;
        std::vector<std::string> args;
        std::string why;
    };
    // GONE.SYS fails because the name itself is no known format, DOOR.SYS because a known file is
    // absent. The short configuration also names the absent DOOR.SYS, yet expects error 62, so the
    // configuration is read to its end before the drop file is looked for.
    const Case cases[] = {
        {"no configuration named", [] {}, {"--check"}, "no configuration file or drop file was named"},
        {"configuration missing", [] {}, {"--check", "NONE.CFG"},
         "configuration file NONE.CFG not found"},
        {"drop file missing", [&] { dir.Write("DOOR.CFG", "GONE.SYS\r\nB\r\nS\r\nS\r\n"); },
         {"--check", "DOOR.CFG"}, "no drop-file format is named"},
        {"DOOR.SYS missing", [&] { dir.Write("DOOR.CFG", "DOOR.SYS\r\nB\r\nS\r\nS\r\n"); },
         {"--check", "DOOR.CFG"}, "drop file DOOR.SYS not found"},
        {"short configuration", [&] { dir.Write("DOOR.CFG", "DOOR.SYS\r\n"); },
         {"--check", "DOOR.CFG"}, "error 62 (Input Past End)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to precede Run, whose first listing must already include the new DOOR.CFG.
        c.setup();
        Ran r = Run({c.args, true, {}});
        EXPECT_EQ(r.exit, 1);
        // Prefix and reason are searched for as one string, so the reason must directly follow the
        // refusal and not merely appear somewhere in the report.
        EXPECT_NE(r.shown.find("lhall would not start: " + c.why), std::string::npos) << r.shown;
    }
}

}  // namespace
}  // namespace hw::e2e
