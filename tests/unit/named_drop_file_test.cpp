// named_drop_file_test — the drop file named on the command line: which first words are
// drop files, LOCAL outside their path, the "--line=" word, BBSDEV_DRP, start-up through
// it, and where the BBS's and sysop's names come from.
#include "kit/core/session/named_drop_file.h"

#include <gtest/gtest.h>

#include <map>

#include "kit/core/command_line.h"
#include "kit/core/numbers.h"
#include "kit/core/session/end_door.h"
#include "kit/core/session/start_door.h"
#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::Fixture;
using test::SessionDoor;

// The map is captured by value, so the returned lookup stays usable after the caller's temporary
// map is gone. A name that is not in it gives an empty string, which leaves unset and set-to-empty
// indistinguishable to the code under test.
EnvLookup Env(std::map<std::string, std::string> vars) {
    return [vars](std::string_view name) {
        auto it = vars.find(std::string(name));
        return it == vars.end() ? std::string() : it->second;
    };
}

TEST(CommandLine, DropFileNamedLocalAndLineOption) {
    struct Case {
        const char* raw;
        const char* pathAsGiven;
        bool named, local, fossil;
        const char* lineOption;
    };
    // A drop file is known by its whole last path component, in either case: MYDOOR.SYS and
    // door.sys.bak fail, and a backslash separates directories too. DORINFO takes exactly one
    // character before .DEF, so 1 and a pass while none and 12 do not. LOCAL inside a drop file's
    // path or in tcp:localhost does not make the run local, but the same letters in the path of
    // door.cfg do, since that word names no drop file.
    const Case cases[] = {
        {"/usr/local/bbs/node1/DOOR.SYS", "/usr/local/bbs/node1/DOOR.SYS", true, false, false, ""},
        {"/usr/local/bbs/door.cfg", "/usr/local/bbs/door.cfg", false, true, false, ""},
        {"/bbs/local/door32.sys LOCAL", "/bbs/local/door32.sys", true, true, false, ""},
        {"/bbs/DORINFO1.DEF /FD", "/bbs/DORINFO1.DEF", true, false, true, ""},
        {"/bbs/dorinfoa.def", "/bbs/dorinfoa.def", true, false, false, ""},
        {"/bbs/DORINFO.DEF", "/bbs/DORINFO.DEF", false, false, false, ""},
        {"/bbs/DORINFO12.DEF", "/bbs/DORINFO12.DEF", false, false, false, ""},
        {"/bbs/GTUSER.BBS", "/bbs/GTUSER.BBS", false, false, false, ""},
        {"C:\\BBS\\CHAIN.TXT", "C:\\BBS\\CHAIN.TXT", true, false, false, ""},
        {"/bbs/MYDOOR.SYS", "/bbs/MYDOOR.SYS", false, false, false, ""},
        {"/bbs/door.sys.bak", "/bbs/door.sys.bak", false, false, false, ""},
        {"/n/callinfo.bbs", "/n/callinfo.bbs", true, false, false, ""},
        {"/n/SFDOORS.DAT", "/n/SFDOORS.DAT", true, false, false, ""},
        {"/n/USERINFO.DAT", "/n/USERINFO.DAT", true, false, false, ""},
        {"/n/tribbs.sys", "/n/tribbs.sys", true, false, false, ""},
        {"/n/PCBOARD.SYS", "/n/PCBOARD.SYS", true, false, false, ""},
        {"/n/users.sys", "/n/users.sys", true, false, false, ""},
        {"/n/bbsdev.drp --line=tcp:localhost:2323", "/n/bbsdev.drp", true, false, false,
         "tcp:localhost:2323"},
        {"--line=tcp:127.0.0.1:99 /n/DOOR32.SYS /FD", "/n/DOOR32.SYS", true, false, true,
         "tcp:127.0.0.1:99"},
        {"DOOR.CFG --LINE=/dev/fd/3", "DOOR.CFG", false, false, false, "/dev/fd/3"},
        {"--line=tcp:localhost:23 /usr/local/n1/DOOR32.SYS", "/usr/local/n1/DOOR32.SYS", true, false,
         false, "tcp:localhost:23"},
        {"DOOR.CFG --line=tcp:localhost:1 LOCAL", "DOOR.CFG", false, true, false, "tcp:localhost:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // With an empty environment each result can come only from the raw text.
        const CommandLine cl = ParseCommandLine(c.raw, Env({}), 1);
        EXPECT_EQ(cl.configPathAsGiven, c.pathAsGiven);
        EXPECT_EQ(cl.dropFileNamed, c.named);
        EXPECT_EQ(cl.local, c.local);
        EXPECT_EQ(cl.fossil, c.fossil);
        EXPECT_EQ(cl.lineOption, c.lineOption);
        // Only the record is upper-cased; configPathAsGiven above keeps its case, which matters
        // where file names are case-sensitive.
        EXPECT_EQ(cl.line, Upper(c.raw)) << "the record keeps the whole line";
        // MentionsLocal works from the upper-cased record alone, yet has to agree with the parser
        // on every row. If the two differed, a door could start with a caller and end as a local
        // run.
        EXPECT_EQ(MentionsLocal(cl.line), c.local) << "shut-down reads it the same way";
    }
}

TEST(CommandLine, BbsdevDrpNamesTheDropFileWhenNothingElseDoes) {
    // The name session.drp matches none of the known drop file names, so bbsdevFromEnvironment has
    // to carry the format along with the path.
    const EnvLookup env = Env({{"BBSDEV_DRP", "/run/node7/session.drp"}});
    std::optional<NamedDropFile> named = DropFileNamed(ParseCommandLine("", env, 1), env);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->path, "/run/node7/session.drp");
    EXPECT_TRUE(named->bbsdevFromEnvironment);
    // A drop file on the command line wins while the variable is still set, and the flag goes back
    // to false.
    named = DropFileNamed(ParseCommandLine("/n/DOOR.SYS", env, 1), env);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->path, "/n/DOOR.SYS");
    EXPECT_FALSE(named->bbsdevFromEnvironment);
    // Any first word is enough to keep the variable out, even a configuration file or a bare
    // LOCAL; only an empty command line falls back on it.
    EXPECT_FALSE(DropFileNamed(ParseCommandLine("DOOR.CFG", env, 1), env).has_value());
    EXPECT_FALSE(DropFileNamed(ParseCommandLine("LOCAL", env, 1), env).has_value());
    EXPECT_FALSE(DropFileNamed(ParseCommandLine("", Env({}), 1), Env({})).has_value());
}

// Start-up with the drop file itself: no configuration file is read, the line opens, and
// the names come from the environment, else the drop file, else the defaults.
TEST(NamedDropFile, StartUpReadsItAndTakesTheNames) {
    struct Case {
        const char* name;
        std::string bytes;
        std::map<std::string, std::string> env;
        // A null bbs marks a row whose exact names are not compared, only that they are not the
        // defaults.
        const char *bbs, *first, *last, *sysop;
    };
    const std::string door32 = Fixture("door32_sys/telnet_caller.sys");
    const std::string dorinfo = Fixture("dorinfo_def/remote_caller.def");
    // The settings are tidied on the way in: " Night Owl " loses its outer blanks, and "Ada  King
    // Byron" splits after the first word into Ada and King Byron, then is joined again with one
    // blank. The UTF-8 pair C3 A9 in Café becomes the single code page 437 byte 82. With only
    // HNGWRK_SYSOP set, the BBS's name still comes from the drop file.
    const Case cases[] = {
        {"DOOR32.SYS", door32, {}, "Lantern Point BBS v3.1", "Sysop", "", "Sysop"},
        {"DOOR32.SYS", door32, {{"HNGWRK_BBS_NAME", " Night Owl "}, {"HNGWRK_SYSOP", "Ada  King Byron"}},
         "Night Owl", "Ada", "King Byron", "Ada King Byron"},
        {"DOOR32.SYS", door32, {{"HNGWRK_SYSOP", "Ada"}}, "Lantern Point BBS v3.1", "Ada", "", "Ada"},
        {"DOOR.SYS", "", {}, "BBS", "Sysop", "", "Sysop"},
        {"CHAIN.TXT", Fixture("chain_txt/remote_caller_crlf.txt"), {}, "Lantern Point BBS", "Sam",
         "Sysop", "Sam Sysop"},
        {"BBSDEV.DRP", Fixture("bbsdev_drp/socket_caller.drp"), {{"HNGWRK_BBS_NAME", "Caf\xc3\xa9"}},
         "Caf\x82", "Sam", "Sysop", "Sam Sysop"},
        {"TRIBBS.SYS", Fixture("tribbs_sys/blanks_kept.sys"), {}, nullptr, nullptr, nullptr, nullptr},
        {"DORINFO1.DEF", dorinfo, {}, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.env.empty() ? "" : " with settings"));
        SessionDoor s;
        // Empty bytes ask the rig for its own DOOR.SYS, the row that falls through to both
        // defaults.
        const std::string path = c.bytes.empty() ? s.WriteDoorSys() : s.dir.Write(c.name, c.bytes);
        s.SetArgs({path});
        // The old lookup is copied out first because the new one replaces it in s.door.env;
        // calling through s.door.env from inside the lambda would recurse without end.
        const EnvLookup base = s.door.env;
        s.door.env = [base, env = c.env](std::string_view n) {
            auto it = env.find(std::string(n));
            return it == env.end() ? base(n) : it->second;
        };
        EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
        const CallerRecord& r = s.rec();
        EXPECT_EQ(r.dropFilePath, Upper(path));
        EXPECT_TRUE(s.door.drop.configLines.empty()) << "no configuration file";
        EXPECT_NE(r.dropFileKind, 0);
        EXPECT_EQ(s.line.opens(), 1);
        if (!c.bbs) {
            // The names these formats carry, as their readers took them.
            EXPECT_FALSE(r.bbsName.empty());
            EXPECT_NE(r.bbsName, "BBS");
            EXPECT_NE(r.sysopFirstName, "Sysop");
            continue;
        }
        // A one-word sysop name leaves the last name empty, and sysopName must then carry no
        // trailing blank: "Ada", not "Ada ".
        EXPECT_EQ(r.bbsName, c.bbs);
        EXPECT_EQ(r.sysopFirstName, c.first);
        EXPECT_EQ(r.sysopLastName, c.last);
        EXPECT_EQ(r.sysopName, c.sysop);
    }
}

// /usr/local in the drop file's path is a caller, to the end: the drop file is written back.
TEST(NamedDropFile, ALocalDirectoryIsNoLocalTest) {
    SessionDoor s;
    std::filesystem::create_directories(s.dir.File("usr/local/node1"));
    const std::string path = s.WriteDoorSys({}, "usr/local/node1/DOOR.SYS");
    // Taken before the door starts, as the bytes to compare with once EndDoor has run.
    const std::string asWritten = s.dir.Read("usr/local/node1/DOOR.SYS");
    s.SetArgs({path});
    EXPECT_EQ(s.Run([&] {
        StartDoor(s.door);
        EXPECT_EQ(s.rec().localMode, 0);
        // Changed after start-up has read the file, so that the record EndDoor writes back no
        // longer matches what was read.
        s.rec().minutesRemaining = 7;
        EndDoor(s.door, "N");
    }), 0);
    EXPECT_FALSE(s.ScreenShows("Returning you to DOS"));
    EXPECT_NE(s.dir.Read("usr/local/node1/DOOR.SYS"), asWritten) << "written back";
}

TEST(NamedDropFile, BbsdevDrpFromTheEnvironmentWhateverItsName) {
    SessionDoor s;
    s.dir.Write("node7.session", Fixture("bbsdev_drp/socket_caller.drp"));
    const EnvLookup base = s.door.env;
    // The name node7.session says nothing about the format, and no argument is set here, so the
    // variable alone must select both the file and its reader.
    const std::string path = s.dir.File("node7.session");
    s.door.env = [base, path](std::string_view n) { return n == "BBSDEV_DRP" ? path : base(n); };
    EXPECT_EQ(s.Run([&] { StartDoor(s.door); }), 0);
    EXPECT_EQ(s.rec().dropFileKind, 13);
    // Byte 84 is ä in code page 437: the record holds single-byte text even though the caller's
    // terminal is marked as UTF-8 below.
    EXPECT_EQ(s.rec().userName, "J\x84nie");
    EXPECT_EQ(s.rec().terminalColumns, 132) << "the drop file's size reaches the record";
    EXPECT_EQ(s.rec().terminalUtf8, 1) << "and its encoding the line";
}

}  // namespace
}  // namespace hw
