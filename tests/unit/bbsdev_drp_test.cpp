// bbsdev_drp_test — BBSDEV.DRP read as hosts write it (socket, stdio and local callers, LF
// ends, a newer minor version's added lines, no logoff time, the sysop level), each refusal
// with the message that names its line, and the peek at its line before start-up.
#include "kit/dropfiles/bbsdev_drp.h"

#include <gtest/gtest.h>

#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::JoinText;
using test::Returned;
using test::SplitText;
using test::Trapped;
using test::WithLine;
using test::WithLines;
using R = CallerRecord;

// The rig's clock reads 2026-12-22 10:00:00 (UTC for the tests); the file logs off at 10:45:30.
const std::string kFile = Fixture("bbsdev_drp/socket_caller.drp");
// The location each refused file must trap at, paired with 5 in the Trapped check; since that pair
// is the same for the whole table, only the notice's text tells one refusal from another.
constexpr int kLocation = 79;

// The same bytes are stored under an upper-case and a lower-case name, and both must be found by
// one Read. A new door for each name keeps the second pass from succeeding on values the first one
// left in the record.
TEST(BbsdevDrp, ReadsASocketCallerAndWritesNothingBack) {
    for (std::string_view name : {"BBSDEV.DRP", "bbsdev.drp"}) {
        SCOPED_TRACE(name);
        DropDoor d;
        d.Put(name, kFile);
        ASSERT_EQ(d.Read(), Returned());
        const R& r = d.door.rec;
        EXPECT_EQ(r.dropFileKind, 13);
        EXPECT_EQ(r.commType, 2);
        EXPECT_EQ(r.commHandle, 7);
        EXPECT_EQ(r.userName, "J\x84nie") << "the UTF-8 a-umlaut as CP437 132";
        EXPECT_EQ(r.aliasName, "J\x84nie");
        EXPECT_EQ(d.door.drop.terminal.columns, 132);
        EXPECT_EQ(d.door.drop.terminal.rows, 50);
        EXPECT_EQ(d.door.drop.terminal.encoding, "UTF-8");
        EXPECT_EQ(d.door.drop.terminal.utf8, std::optional<bool>(true));
        // Yes is -1 in ansiMode and localDisplay but 1 in ripTerminal; no is 0 in all three. A
        // test of one of these fields against the other's yes would fail.
        EXPECT_EQ(r.ansiMode, -1);
        EXPECT_EQ(r.ripTerminal, 0);
        EXPECT_EQ(r.graphicsText, "GR");
        EXPECT_EQ(r.terminalType, "Term 1.3");
        EXPECT_EQ(r.minutesLeft, 45) << "45 minutes 30 seconds, rounded down";
        EXPECT_EQ(r.languageText, "en");
        EXPECT_EQ(r.dropBbsName, "Lantern Point");
        EXPECT_EQ(r.dropSysopName, "Sam Sysop");
        EXPECT_EQ(r.securityLevel, 50);
        EXPECT_EQ(r.nodeNumber, 3);
        EXPECT_EQ(r.localDisplay, 0);
        EXPECT_EQ(r.comPort, 1);
        // LOCAL in baudText marks a caller at the host's own console, as the local case below
        // expects, so a socket caller must not get it.
        EXPECT_NE(r.baudText, "LOCAL");
        // A changed time left gives a writer something to put back; without it, a file rewritten
        // with its old values would pass the comparison with kFile unnoticed.
        d.door.rec.minutesRemaining = 5;
        ASSERT_EQ(d.Write(), Returned());
        EXPECT_EQ(d.dir.Read(name), kFile);
    }
}

// Each case alters a copy of the good file and looks only at the fields that change should move.
// WithLine and WithLines count lines from 1, as the door's messages do, while the vectors from
// SplitText count from 0.
TEST(BbsdevDrp, ValuesHostsWriteAllRead) {
    std::vector<std::string> lines = SplitText(kFile);
    std::vector<std::string> newer = lines;
    newer[0] = "1.4";
    newer.push_back("a line of 1.4");
    newer.push_back("another");
    struct Case {
        std::string_view name;
        std::string bytes;
        std::function<void(const DropDoor&)> check;
    };
    // The limits expected here are those of the field types: 32767 minutes is the top of a signed
    // 16-bit number and level 2147483647 the top of a signed 32-bit one. In the name "Ada € ☺"
    // both characters become '?': the euro sign has no place in CP437, and the smiley's place
    // there is code 1, which would put a control byte into the name.
    const Case cases[] = {
        {"LF ends", JoinText(lines, "\n"),
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.nodeNumber, 3); }},
        {"a newer minor version's lines are not read", JoinText(newer),
         [](const DropDoor& d) {
             // The count stops at 19 although two lines were added, so later code that walks
             // textLines never meets a line of a format it does not know.
             EXPECT_EQ(d.door.drop.textLines.size(), 19u);
             EXPECT_EQ(d.door.rec.localDisplay, 0);
         }},
        {"standard I/O", WithLines(kFile, {{2, "stdio"}, {3, ""}}),
         [](const DropDoor& d) {
             // Standard I/O shares type 2 with a socket, so commType alone cannot tell them apart;
             // the handle does, -1 here against 7 for the fixture's socket.
             EXPECT_EQ(d.door.rec.commType, 2);
             EXPECT_EQ(d.door.rec.commHandle, -1);
         }},
        {"a local caller", WithLines(kFile, {{2, "local"}, {3, ""}}),
         [](const DropDoor& d) {
             EXPECT_EQ(d.door.rec.commType, 0);
             EXPECT_EQ(d.door.rec.baudText, "LOCAL");
         }},
        {"no logoff time: the most minutes the record holds", WithLine(kFile, 11, ""),
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.minutesLeft, 32767); }},
        {"the sysop: the highest level", WithLine(kFile, 17, "sysop"),
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.securityLevel, 2147483647); }},
        {"RIP, no ANSI; CP437; empty terminal program; local display on",
         WithLines(kFile, {{8, "N"}, {9, "Y"}, {10, ""}, {12, "IBM437"}, {19, "Y"}}),
         [](const DropDoor& d) {
             EXPECT_EQ(d.door.rec.ripTerminal, 1);
             EXPECT_EQ(d.door.rec.graphicsText, "RIP");
             EXPECT_EQ(d.door.rec.terminalType, "");
             EXPECT_EQ(d.door.drop.terminal.utf8, std::optional<bool>(false));
             EXPECT_EQ(d.door.rec.localDisplay, -1);
         }},
        {"no ANSI", WithLine(kFile, 8, "N"),
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.ansiMode, 0); }},
        {"an encoding the door does not know", WithLine(kFile, 12, "KOI8-R"),
         [](const DropDoor& d) { EXPECT_FALSE(d.door.drop.terminal.utf8.has_value()); }},
        {"a character outside CP437, and one whose glyph is a control code",
         WithLine(kFile, 4, "Ada \xe2\x82\xac \xe2\x98\xba"),
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.userName, "Ada ? ?"); }},
        {"a height of 0 says no height", WithLine(kFile, 7, "0"),
         [](const DropDoor& d) { EXPECT_EQ(d.door.drop.terminal.rows, 0); }},
        {"a byte-order mark before line 1", "\xef\xbb\xbf" + kFile,
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.nodeNumber, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDoor d;
        d.Put("BBSDEV.DRP", c.bytes);
        // ASSERT leaves the whole test when a file is refused, since the checks on the record
        // would mean nothing then; the EXPECTs inside a check let the remaining cases run.
        ASSERT_EQ(d.Read(), Returned());
        c.check(d);
    }
}

TEST(BbsdevDrp, InvalidFilesAreRefusedNamingTheLine) {
    std::vector<std::string> lines = SplitText(kFile);
    lines.resize(12);
    const std::string twelveLines = JoinText(lines);
    struct Case {
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {WithLine(kFile, 1, "2.0"), "BBSDEV.DRP line 1: version 2.0 is not one this door reads (1.x)"},
        {WithLine(kFile, 1, "one"), "BBSDEV.DRP line 1: \"one\" is no version (1.0 expected)"},
        {"", "BBSDEV.DRP line 1: \"\" is no version (1.0 expected)"},
        {twelveLines, "BBSDEV.DRP line 13: missing (version 1.0 has 19 lines; the file has 12)"},
        {WithLine(kFile, 4, "J\xe4nie"), "BBSDEV.DRP line 4: not UTF-8"},
        {WithLine(kFile, 13, "\xc0\xaf"), "BBSDEV.DRP line 13: not UTF-8"},  // an overlong '/'
        {WithLine(kFile, 16, "\xed\xa0\x80"), "BBSDEV.DRP line 16: not UTF-8"},  // a surrogate
        {WithLine(kFile, 4, ""), "BBSDEV.DRP line 4: the alias is empty"},
        {WithLine(kFile, 5, ""), "BBSDEV.DRP line 5: the user key is empty"},
        {WithLine(kFile, 6, "0"), "BBSDEV.DRP line 6: a width of 0"},
        {WithLine(kFile, 6, "wide"), "BBSDEV.DRP line 6: the width \"wide\" is not a number"},
        {WithLine(kFile, 8, "y"), "BBSDEV.DRP line 8: \"y\" is not Y or N"},
        {WithLine(kFile, 19, "n"), "BBSDEV.DRP line 19: \"n\" is not Y or N"},
        {WithLine(kFile, 11, "2026-12-22T12:45:30+02:00"),
         "BBSDEV.DRP line 11: \"2026-12-22T12:45:30+02:00\" has an offset; the time must be UTC, "
         "ending in Z"},
        {WithLine(kFile, 11, "2026-12-22 10:45:30"),
         "BBSDEV.DRP line 11: \"2026-12-22 10:45:30\" is no time of the form YYYY-MM-DDTHH:MM:SSZ"},
        {WithLine(kFile, 11, "2026-02-30T10:45:30Z"),
         "BBSDEV.DRP line 11: \"2026-02-30T10:45:30Z\" is no time of the form YYYY-MM-DDTHH:MM:SSZ"},
        {WithLine(kFile, 11, "2026-12-22T09:59:59Z"),
         "BBSDEV.DRP line 11: the logoff time 2026-12-22T09:59:59Z has passed"},
        {WithLine(kFile, 2, "serial"),
         "BBSDEV.DRP line 2: the serial type \"serial\" is not read; the host must run the door on "
         "stdio or a socket"},
        {WithLine(kFile, 2, "telnet"),
         "BBSDEV.DRP line 2: unknown communications type \"telnet\" (local, stdio or socket)"},
        {WithLine(kFile, 2, "Socket"),
         "BBSDEV.DRP line 2: unknown communications type \"Socket\" (local, stdio or socket)"},
        {WithLine(kFile, 3, ""), "BBSDEV.DRP line 3: \"\" is no descriptor number"},
        {WithLine(kFile, 17, "high"), "BBSDEV.DRP line 17: \"high\" is no access level (a number, or sysop)"},
        {WithLine(kFile, 18, "-3"), "BBSDEV.DRP line 18: the node \"-3\" is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DropDoor d;
        d.Put("BBSDEV.DRP", c.bytes);
        EXPECT_EQ(d.Read(), Trapped(5, kLocation));
        EXPECT_TRUE(d.console.NoticeSaid(c.message)) << "the trap's line under its text";
        // Some messages are longer than 80 characters, the offset one for instance, so only the
        // first 80 are looked for on the screen; substr leaves a shorter message whole. The full
        // text is checked in the notice above.
        EXPECT_TRUE(d.ScreenShows(c.message.substr(0, 80)));
    }
}

// The peek takes a path and gives back a value without using the door's record, so it can run
// before a door has been started.
TEST(BbsdevDrp, PeekReadsTheLineOrNothing) {
    DropDoor d;
    d.Put("bbsdev.drp", kFile);
    // Stored in small letters and asked for in capitals: the peek has to find the file whatever
    // its letter case, as the full read does.
    std::optional<BbsdevLine> seen = PeekBbsdevLine(d.dir.File("BBSDEV.DRP"));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->type, BbsdevLine::Type::Socket);
    EXPECT_EQ(seen->handle, 7);
    d.Put("STDIO.DRP", WithLines(kFile, {{2, "stdio"}, {3, ""}}));
    seen = PeekBbsdevLine(d.dir.File("STDIO.DRP"));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->type, BbsdevLine::Type::Stdio);
    d.Put("BAD.DRP", WithLine(kFile, 3, "x"));
    EXPECT_FALSE(PeekBbsdevLine(d.dir.File("BAD.DRP")).has_value());
    EXPECT_FALSE(PeekBbsdevLine(d.dir.File("MISSING.DRP")).has_value());
}

}  // namespace
}  // namespace hw
