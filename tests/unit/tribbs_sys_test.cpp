// tribbs_sys_test — TRIBBS.SYS read with its blanks kept, written back, its speeds, the
// sysop's name and malformed files.
#include "kit/dropfiles/tribbs_sys.h"

#include <gtest/gtest.h>

#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::Returned;
using test::WithLine;
using R = CallerRecord;

// The tests derive their variants from this text with WithLine, so an expected file differs from
// it in the named lines alone.
const std::string kFile = Fixture("tribbs_sys/blanks_kept.sys");

// The sysop's names as the configuration gave them, for the reader to keep or replace.
void SetConfiguredSysop(DropDoor& d) {
    // Chosen to differ from SAM SYSOP in the fixture, so a check can tell which source the names
    // came from.
    d.door.rec.sysopFirstName = "FROM";
    d.door.rec.sysopLastName = "CONFIG";
}

TEST(TribbsSys, ReadsARemoteCallerKeepingBlanks) {
    DropDoor d;
    // Has to come before Read, which overwrites these names when the file gives a full one.
    SetConfiguredSysop(d);
    d.Put("TRIBBS.SYS", kFile);
    // Asserted first, since the fields below mean nothing if the read ended in the trap.
    ASSERT_EQ(d.Read(), Returned());
    const R& r = d.door.rec;
    EXPECT_EQ(r.dropFileKind, 10);
    EXPECT_EQ(r.userRecordNumber, 118);
    EXPECT_EQ(r.userName, "JOHN CALLER");
    EXPECT_EQ(r.firstName, "JOHN");
    EXPECT_EQ(r.securityLevel, 100);
    EXPECT_EQ(r.expertModeText, "N");
    // A yes in the file becomes -1 in the record and a no becomes 0.
    EXPECT_EQ(r.ansiTerminal, -1);
    EXPECT_EQ(r.minutesLeft, 60);
    // The trailing blank belongs to the value: text fields are stored as read, so that they can be
    // written back unchanged.
    EXPECT_EQ(r.city, "SPRINGFIELD, IL ");
    EXPECT_EQ(r.nodeNumber, 3);
    EXPECT_EQ(r.comPort, 2);
    EXPECT_EQ(r.baudText, "14400");
    EXPECT_EQ(r.lockedRateText, "38400");
    EXPECT_EQ(r.extraText17, " keep my blanks ");
    EXPECT_EQ(r.errorCorrected, -1);
    EXPECT_EQ(r.dropBbsName, "LANTERN POINT BBS");
    EXPECT_EQ(r.sysopName, "SAM SYSOP");
    // The name is split at its blank, and both halves replace the configured FROM and CONFIG.
    EXPECT_EQ(r.sysopFirstName, "SAM");
    EXPECT_EQ(r.sysopLastName, "SYSOP");
    EXPECT_EQ(r.localDisplay, -1);
    EXPECT_EQ(r.logonTimeText, "10:00");
    EXPECT_EQ(r.timesOn, 1);
    EXPECT_EQ(r.lastCallDate, "01-01-80");
}

TEST(TribbsSys, WriteBackChangesOnlyTheMinutesAndGraphics) {
    DropDoor d;
    d.Put("TRIBBS.SYS", kFile);
    ASSERT_EQ(d.Read(), Returned());
    d.door.rec.minutesRemaining = 41;
    d.door.rec.ansiTerminal = 0;  // the terminal turned out to take no colour
    ASSERT_EQ(d.Write(), Returned());
    EXPECT_EQ(d.dir.Read("TRIBBS.SYS"), WithLine(WithLine(kFile, 7, "41"), 6, "N"));
}

TEST(TribbsSys, EdgeCases) {
    // A case gives the lines changed before the read, the lines expected to differ from that input
    // after the write-back, and checks on the record. An empty second list means the changed lines
    // must come back as they were put in.
    const test::WriteBackCase cases[] = {
        {"speeds 0 and 0 are local", {{13, "0"}, {14, "0"}}, {},
         [](const R& r) {
             // The record holds the word LOCAL for both speeds, yet the write-back must produce
             // the two zeros again.
             EXPECT_EQ(r.baudText, "LOCAL");
             EXPECT_EQ(r.lockedRateText, "LOCAL");
         }},
        {"port rate 0 is the connect speed", {{14, "0"}}, {{14, "14400"}},
         [](const R& r) { EXPECT_EQ(r.lockedRateText, "14400"); }},
        {" Y  is yes", {{6, " Y "}, {16, " Y"}}, {{6, "Y"}, {16, "Y"}},
         [](const R& r) {
             // Blanks around the letter are ignored but its case is not: " Y " is yes, while "y"
             // in the next case is no. The write-back then puts a bare Y or N.
             EXPECT_EQ(r.ansiTerminal, -1);
             EXPECT_EQ(r.errorCorrected, -1);
         }},
        {"y is no", {{6, "y"}, {16, "y"}}, {{6, "N"}, {16, "N"}},
         [](const R& r) {
             EXPECT_EQ(r.ansiTerminal, 0);
             EXPECT_EQ(r.errorCorrected, 0);
         }},
        {"a one-word sysop keeps the configured names", {{18, " SAM "}}, {{18, "SAM"}},
         [](const R& r) {
             // Without a second word there is nothing to split, so the full name is replaced and
             // the two configured parts stay.
             EXPECT_EQ(r.sysopName, "SAM");
             EXPECT_EQ(r.sysopFirstName, "FROM");
             EXPECT_EQ(r.sysopLastName, "CONFIG");
         }},
        {"a name with a leading blank has no first name", {{2, " JOHN CALLER"}}, {},
         [](const R& r) {
             // The first name is what stands before the first blank, which is nothing here.
             EXPECT_EQ(r.firstName, "");
             EXPECT_EQ(r.userName, " JOHN CALLER");
         }},
        {"numbers with blanks around them", {{4, " 100 "}, {11, "  3"}}, {},
         [](const R& r) {
             // Parsing skips the blanks, but the lines still go back with them, unlike the yes/no
             // lines.
             EXPECT_EQ(r.securityLevel, 100);
             EXPECT_EQ(r.nodeNumber, 3);
         }},
    };
    // The setup function is handed over so that the one-word sysop case has configured names to
    // keep.
    test::ExpectEachReadsAndWritesBack("TRIBBS.SYS", kFile, cases, SetConfiguredSysop);
}

TEST(TribbsSys, MalformedFilesEndThroughTheTrapAndStayAsTheyWere) {
    // The line of 33000 blanks is longer than 32767, the largest int16 value. It must trap with
    // error 14 at location 73 and leave the file alone.
    const test::MalformedCase cases[] = {
        {"line too long", WithLine(kFile, 9, std::string(33000, ' ')), 14},
    };
    test::ExpectEachTrapsAndStays("TRIBBS.SYS", 73, cases);
}

TEST(TribbsSys, EveryCutOfTheFileReads) {
    // The expected outcome is the same whatever the cut, even in mid-line: missing lines in this
    // format are not a fault.
    test::ExpectEveryCutReadsOrTraps("TRIBBS.SYS", kFile,
                                     [](std::string_view) { return Returned(); });
}

}  // namespace
}  // namespace hw
