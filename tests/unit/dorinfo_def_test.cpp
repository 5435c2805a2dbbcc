// dorinfo_def_test — DORINFOx.DEF read into the record, the node from its name, written
// back with the blank before its numbers, its port rule and malformed files.
#include "kit/dropfiles/dorinfo_def.h"

#include <gtest/gtest.h>

#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::Returned;
using test::Trapped;
using test::WithLine;
using R = CallerRecord;

const std::string kFile = Fixture("dorinfo_def/remote_caller.def");

TEST(DorinfoDef, ReadsARemoteCaller) {
    DropDoor d;
    d.Put("DORINFO1.DEF", kFile);
    ASSERT_EQ(d.Read(), Returned());
    const R& r = d.door.rec;
    EXPECT_EQ(r.dropFileKind, 6);
    EXPECT_EQ(r.dropBbsName, "LANTERN POINT BBS");
    EXPECT_EQ(r.dropSysopFirst, "SAM");
    EXPECT_EQ(r.dropSysopLast, "SYSOP");
    EXPECT_EQ(r.comPortText, "COM2");
    EXPECT_EQ(r.comPort, 2);
    EXPECT_EQ(r.localMode, 0);
    EXPECT_EQ(r.dorinfoRateText, "38400 BAUD,N,8,1");
    // The speed is the part of the rate text before its first blank, so "38400 BAUD,N,8,1" gives
    // "38400". The full text stays in dorinfoRateText.
    EXPECT_EQ(r.baudText, "38400");
    EXPECT_EQ(r.lockedRateText, "38400");
    EXPECT_EQ(r.userName, "JOHN CALLER");
    EXPECT_EQ(r.firstName, "JOHN");
    EXPECT_EQ(r.lastName, "CALLER");
    EXPECT_EQ(r.ansiMode, -1);
    EXPECT_EQ(r.securityLevel, 100);
    EXPECT_EQ(r.minutesLeft, 60);
    EXPECT_EQ(r.extraText8, "JQC");
    // Taken from the digit in DORINFO1.DEF, not from a line of the file.
    EXPECT_EQ(r.nodeNumber, 1);
    EXPECT_EQ(r.localDisplay, -1);
    // The format has no logon time, call count or last call date. The record gets the door's start
    // at 10:00, or 10 * 60 = 600 minutes, then one call and a fixed date, so code that uses these
    // fields finds usable values.
    EXPECT_EQ(r.logonTimeText, "10:00");
    EXPECT_EQ(r.logonMinute, 600);
    EXPECT_EQ(r.timesOn, 1);
    EXPECT_EQ(r.lastCallDate, "01-01-80");
}

TEST(DorinfoDef, WriteBackChangesOnlyLevelAndMinutesWithTheirBlank) {
    DropDoor d;
    d.Put("DORINFO1.DEF", kFile);
    ASSERT_EQ(d.Read(), Returned());
    d.door.rec.minutesRemaining = 25;
    d.door.rec.securityLevel = 10;
    ASSERT_EQ(d.Write(), Returned());
    // A number that is not negative is written with a blank in front, where a minus sign would
    // stand. Expecting "10" without it would fail.
    EXPECT_EQ(d.dir.Read("DORINFO1.DEF"), WithLine(WithLine(kFile, 11, " 10"), 12, " 25"));
}

TEST(DorinfoDef, NodeFromTheFileName) {
    // Only a digit from 1 to 9 at the end of the name sets the node. A letter, a 0 or no character
    // there gives node 1, and the case of the name does not matter.
    const std::pair<std::string_view, int16_t> cases[] = {
        {"DORINFO1.DEF", 1}, {"DORINFO3.DEF", 3}, {"dorinfo9.def", 9},
        {"DORINFOA.DEF", 1}, {"DORINFO0.DEF", 1}, {"DORINFO.DEF", 1},
    };
    for (auto [name, node] : cases) {
        SCOPED_TRACE(name);
        DropDoor d;
        d.Put(name, kFile);
        ASSERT_EQ(d.Read(), Returned());
        EXPECT_EQ(d.door.rec.nodeNumber, node);
    }
}

TEST(DorinfoDef, EdgeCases) {
    const test::WriteBackCase cases[] = {
        {"COM0 is local", {{4, "COM0"}}, {}, 13,
         [](R& r) {
             EXPECT_EQ(r.comPort, 0);
             EXPECT_EQ(r.localMode, 1);
             EXPECT_EQ(r.baudText, "LOCAL");
             // Local mode replaces both speeds, not only baudText.
             EXPECT_EQ(r.lockedRateText, "LOCAL");
         }},
        {"COM16 is local and written COM0", {{4, "COM16"}}, {{4, "COM0"}}, 13,
         [](R& r) { EXPECT_EQ(r.localMode, 1); }},
        {"a rate without a blank sets no speed", {{5, "19200"}}, {}, 13,
         [](R& r) {
             // With no blank to end the speed, none is found and the text stays empty. That alone
             // does not make the caller local.
             EXPECT_EQ(r.baudText, "");
             EXPECT_EQ(r.localMode, 0);
         }},
        {"graphics 0 is no colour", {{10, "0"}}, {}, 13, [](R& r) { EXPECT_EQ(r.ansiMode, 0); }},
        {"graphics 2 is colour", {{10, "2"}}, {}, 13, [](R& r) { EXPECT_EQ(r.ansiMode, -1); }},
        {"no graphics line is colour", {{10, ""}}, {}, 13,
         [](R& r) { EXPECT_EQ(r.ansiMode, -1); }},
        {"no line 13 writes 12 lines", {{13, ""}}, {}, 12, nullptr},
        {"carrier lost in the door writes COM0", {}, {{4, "COM0"}}, 13,
         [](R& r) { r.localMode = 1; }},
        {"a negative level has no blank", {{11, "-5"}}, {}, 13,
         [](R& r) { EXPECT_EQ(r.securityLevel, -5); }},
        {"level without its blank gets one", {{11, "100"}}, {{11, " 100"}}, 13, nullptr},
    };
    // A level of "100" without its blank comes back as " 100", while "-5" is unchanged because the
    // minus sign fills that place.
    test::ExpectEachReadsAndWritesBack("DORINFO1.DEF", kFile, cases);
}

TEST(DorinfoDef, MalformedFilesEndThroughTheTrapAndStayAsTheyWere) {
    const test::MalformedCase cases[] = {
        {"port line too short", WithLine(kFile, 4, "C2"), 5},
        {"a three-line file", "BBS\r\nSAM\r\nSYSOP\r\n", 5},
    };
    test::ExpectEachTrapsAndStays("DORINFO1.DEF", 40, cases);
}

TEST(DorinfoDef, EveryCutOfTheFileReadsOrEndsCleanly) {
    test::ExpectEveryCutReadsOrTraps("DORINFO1.DEF", kFile, [](std::string_view prefix) {
        std::vector<std::string> lines = test::SplitText(prefix);
        return lines.size() >= 4 && lines[3].size() >= 3 ? Returned() : Trapped(5, 40);
    });
}

}  // namespace
}  // namespace hw
