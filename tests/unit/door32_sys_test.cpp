// door32_sys_test — DOOR32.SYS read in any letter case, its emulations, the values hosts
// really write, nothing written back, and the peek at its line before start-up.
#include "kit/dropfiles/door32_sys.h"

#include <gtest/gtest.h>

#include "kit/dropfiles/putsys.h"
#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::Returned;
using test::WithLine;
using test::WithLines;
using R = CallerRecord;

// Every line number handed to WithLine and WithLines counts from 1 in this text, so a case states
// just the line it changes and the remaining lines keep values that read without trouble.
const std::string kFile = Fixture("door32_sys/telnet_caller.sys");

TEST(Door32Sys, ReadsATelnetCallerAndWritesNothingBack) {
    // The file is looked up without regard to letter case, and reading it back under the same name
    // also shows that no second file in another spelling took its place.
    for (std::string_view name : {"DOOR32.SYS", "door32.sys", "Door32.Sys"}) {
        SCOPED_TRACE(name);
        DropDoor d;
        d.Put(name, kFile);
        ASSERT_EQ(d.Read(), Returned());
        const R& r = d.door.rec;
        EXPECT_EQ(r.dropFileKind, 11);
        EXPECT_EQ(r.commType, 2);
        EXPECT_EQ(r.commHandle, 7);
        EXPECT_EQ(r.baudText, "38400");
        EXPECT_EQ(r.lockedRateText, "38400");
        EXPECT_EQ(r.dropBbsName, "Lantern Point BBS v3.1");
        EXPECT_EQ(r.userRecordNumber, 118);
        EXPECT_EQ(r.userName, "John Caller");
        EXPECT_EQ(r.aliasName, "JC");
        EXPECT_EQ(r.securityLevel, 100);
        EXPECT_EQ(r.minutesLeft, 45);
        EXPECT_EQ(r.ansiMode, -1);
        EXPECT_EQ(r.nodeNumber, 3);
        EXPECT_EQ(r.comPort, 1);
        EXPECT_EQ(r.localMode, 0);
        // No line supplies a logon time here, so the record gets the door's start, which is 10:00
        // on the test clock.
        EXPECT_EQ(r.logonTimeText, "10:00");
        // Five differs from the 45 minutes that were read, so a writer that touched the time line
        // would change the bytes and the comparison with kFile would fail.
        d.door.rec.minutesRemaining = 5;
        ASSERT_EQ(d.Write(), Returned());
        EXPECT_EQ(d.dir.Read(name), kFile);
    }
}

TEST(Door32Sys, EmulationSetsTheGraphicsFlags) {
    struct Case {
        std::string_view line;
        Flag ansiMode;
        int16_t ripTerminal;
        std::string_view graphicsText;
    };
    // Emulation 3 alone sets ripTerminal. Emulation 4 shares the RIP text but leaves that flag at
    // 0, so the two fields can't be derived from each other. An unknown 5 and an empty line both
    // fall back to plain text, and " 1 " is trimmed before it is matched.
    const Case cases[] = {
        {"0", 0, 0, "NG"},  {"1", -1, 0, "GR"}, {"2", -1, 0, "GR"}, {"3", -1, 1, "RIP"},
        {"4", -1, 0, "RIP"}, {"5", 0, 0, "NG"}, {"", 0, 0, "NG"},  {" 1 ", -1, 0, "GR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        DropDoor d;
        d.Put("DOOR32.SYS", WithLine(kFile, 10, c.line));
        ASSERT_EQ(d.Read(), Returned());
        EXPECT_EQ(d.door.rec.ansiMode, c.ansiMode);
        EXPECT_EQ(d.door.rec.ripTerminal, c.ripTerminal);
        EXPECT_EQ(d.door.rec.graphicsText, c.graphicsText);
    }
}

TEST(Door32Sys, ValuesHostsWriteAllRead) {
    struct Case {
        std::string_view name;
        std::string bytes;
        std::function<void(const R&)> check;
    };
    // Each case carries the whole file as bytes, because some of them vary the line ends or the
    // number of lines and not just a value.
    const Case cases[] = {
        {"LF line ends and no last line end", "0\n-1\n0\nHost\n1\nA B\nAB\n10\n60\n1\n2",
         [](const R& r) {
             EXPECT_EQ(r.commHandle, -1);
             EXPECT_EQ(r.nodeNumber, 2);
         }},
        {"mixed line ends", "2\r\n5\n38400\rHost\r\n1\nA B\r\nAB\n10\r\n60\n1\r\n4\n",
         [](const R& r) {
             EXPECT_EQ(r.commHandle, 5);
             EXPECT_EQ(r.baudText, "38400");
             EXPECT_EQ(r.dropBbsName, "Host");
             EXPECT_EQ(r.nodeNumber, 4);
         }},
        {"a 12th line and more", WithLines(kFile, {{12, "extra"}, {13, "more"}}),
         [](const R& r) { EXPECT_EQ(r.nodeNumber, 3); }},
        {"blanks around numbers", WithLines(kFile, {{2, "  9 "}, {8, " 20"}, {9, "30  "}}),
         [](const R& r) {
             EXPECT_EQ(r.commHandle, 9);
             EXPECT_EQ(r.securityLevel, 20);
             EXPECT_EQ(r.minutesLeft, 30);
         }},
        {"text where numbers belong", WithLines(kFile, {{1, "telnet"}, {2, "none"}, {9, "lots"}}),
         [](const R& r) {
             // Text in a numeric line reads as 0 and raises no error, so "none" gives handle 0,
             // which differs from the -1 that a host can write.
             EXPECT_EQ(r.commType, 0);
             EXPECT_EQ(r.commHandle, 0);
             EXPECT_EQ(r.minutesLeft, 0);
         }},
        {"seconds and maxima where minutes belong",
         WithLines(kFile, {{9, "5400"}, {8, "4294967295"}, {5, "70000"}}),
         [](const R& r) {
             // The value is taken as it stands: 5400 is not divided by 60. Only the range of the
             // field limits a number, so 4294967295 becomes 2147483647 in the 32-bit level and
             // 70000 becomes 32767 in the 16-bit record number.
             EXPECT_EQ(r.minutesLeft, 5400);
             EXPECT_EQ(r.securityLevel, 2147483647);
             EXPECT_EQ(r.userRecordNumber, 32767);
         }},
        {"a TCP port number for a handle", WithLine(kFile, 2, "23"),
         [](const R& r) { EXPECT_EQ(r.commHandle, 23); }},
        {"only the first lines", "2\r\n7\r\n",
         [](const R& r) {
             // Lines past the end of the file read as empty, so two lines are enough for a handle.
             EXPECT_EQ(r.commHandle, 7);
             EXPECT_EQ(r.userName, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDoor d;
        d.Put("DOOR32.SYS", c.bytes);
        ASSERT_EQ(d.Read(), Returned());
        c.check(d.door.rec);
    }
}

TEST(Door32Sys, PeekReadsCommTypeAndHandleOrNothing) {
    DropDoor d;
    // The file is stored in lower case and asked for in upper case, so the peek needs the same
    // case-blind lookup as the full read. Blanks around the 0 are dropped.
    d.Put("door32.sys", WithLines(kFile, {{1, " 0 "}, {2, "-1"}}));
    std::optional<Door32Line> seen = PeekDoor32Line(d.dir.File("DOOR32.SYS"));
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->commType, 0);
    EXPECT_EQ(seen->handle, -1);
    EXPECT_FALSE(PeekDoor32Line(d.dir.File("MISSING.SYS")).has_value());
    // 40000 digits with no line end must give no result at all, not a number held to the maximum.
    d.Put("LONG.SYS", std::string(40000, '1'));
    EXPECT_FALSE(PeekDoor32Line(d.dir.File("LONG.SYS")).has_value());
}

TEST(Door32Sys, EveryCutOfTheFileReads) {
    // The callback names the expected outcome for each prefix of the file. It is the same for all
    // of them here, since the format has no line that must be present.
    test::ExpectEveryCutReadsOrTraps("DOOR32.SYS", kFile,
                                     [](std::string_view) { return Returned(); });
}

}  // namespace
}  // namespace hw
