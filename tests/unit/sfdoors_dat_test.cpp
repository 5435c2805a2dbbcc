// sfdoors_dat_test — SFDOORS.DAT read into the record, written back, its TRUE/FALSE lines,
// the logon seconds, the time value of line 16 and malformed files.
#include "kit/dropfiles/sfdoors_dat.h"

#include <gtest/gtest.h>

#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::Returned;
using test::WithLine;
using R = CallerRecord;

// All tests here start from this text, whole, cut or with single lines replaced. WithLine counts
// lines from 1, so an inserted line would shift the numbers used below.
const std::string kFile = Fixture("sfdoors_dat/remote_caller.dat");

TEST(SfdoorsDat, ReadsARemoteCaller) {
    DropDoor d;
    d.Put("SFDOORS.DAT", kFile);
    ASSERT_EQ(d.Read(), Returned());
    const R& r = d.door.rec;
    EXPECT_EQ(r.dropFileKind, 7);
    EXPECT_EQ(r.userRecordNumber, 118);
    EXPECT_EQ(r.userName, "JOHN Q CALLER");
    EXPECT_EQ(r.firstName, "JOHN");
    EXPECT_EQ(r.baudText, "14400");
    EXPECT_EQ(r.comPort, 2);
    EXPECT_EQ(r.minutesLeft, 60);
    // A TRUE line becomes -1 in the two colour fields but 1 in errorCorrected.
    EXPECT_EQ(r.ansiMode, -1);
    EXPECT_EQ(r.ansiTerminal, -1);
    EXPECT_EQ(r.securityLevel, 100);
    EXPECT_EQ(r.timeAllowed, 90);
    // 35100 is 9 * 3600 + 45 * 60, and the text form below carries no leading zero on the hour.
    EXPECT_EQ(r.logonSeconds, 35100);
    EXPECT_EQ(r.logonTimeText, "9:45");
    EXPECT_EQ(r.logonMinute, 600);  // the minute the door started, not line 15's
    EXPECT_EQ(r.sfTimeValue, 60);
    EXPECT_EQ(r.errorCorrected, 1);
    EXPECT_EQ(r.nodeNumber, 1);
    EXPECT_EQ(r.city, "SPRINGFIELD, IL");
    EXPECT_EQ(r.extraText8, "ENGLISH");
    EXPECT_EQ(r.lastCallDate, "12-22-26");
    EXPECT_EQ(r.timesOn, 1);
    EXPECT_EQ(r.localDisplay, -1);
}

TEST(SfdoorsDat, WriteBackChangesOnlyTheMinutes) {
    DropDoor d;
    d.Put("SFDOORS.DAT", kFile);
    ASSERT_EQ(d.Read(), Returned());
    d.door.rec.minutesRemaining = 35;  // 60 at the start, 25 spent in the door
    ASSERT_EQ(d.Write(), Returned());
    // The whole text is compared, so a write that reformatted any line other than 7 would fail
    // here.
    EXPECT_EQ(d.dir.Read("SFDOORS.DAT"), WithLine(kFile, 7, "35"));
}

TEST(SfdoorsDat, EdgeCases) {
    // The first list edits the fixture before the read, the second names lines that must differ
    // from the file as read, and the lambda runs before the write, so it can check or change the
    // record. 125 seconds read as 2 minutes, which would give 120 if recomputed; the unchanged
    // value must therefore keep its old text.
    const test::WriteBackCase cases[] = {
        {"speed 0 is local", {{5, "0"}}, {},
         [](R& r) { EXPECT_EQ(r.baudText, "LOCAL"); }},
        {"a speed that is no number is local", {{5, "FAST"}}, {{5, "0"}},
         [](R& r) { EXPECT_EQ(r.baudText, "LOCAL"); }},
        {"logon 37230 s is 10:20", {{15, "37230"}}, {},
         [](R& r) { EXPECT_EQ(r.logonTimeText, "10:20"); }},
        {"logon 36005 s is 10:0", {{15, "36005"}}, {},
         [](R& r) { EXPECT_EQ(r.logonTimeText, "10:0"); }},
        {"true in lower case is colour, written as read", {{10, "true"}}, {},
         [](R& r) { EXPECT_EQ(r.ansiTerminal, -1); }},
        {"FALSE leaves colour as it was", {{10, "FALSE"}}, {},
         [](R& r) { EXPECT_EQ(r.ansiMode, 0); }},
        {"error correction FALSE", {{21, "FALSE"}}, {},
         [](R& r) { EXPECT_EQ(r.errorCorrected, 0); }},
        {"error correction true is written TRUE", {{21, "true"}}, {{21, "TRUE"}},
         [](R& r) { EXPECT_EQ(r.errorCorrected, 1); }},
        {"a time value of no whole minutes goes back as read", {{16, "125"}}, {},
         [](R& r) { EXPECT_EQ(r.sfTimeValue, 2); }},
        {"a changed time value is written in seconds", {}, {{16, "120"}},
         [](R& r) { r.sfTimeValue = 2; }},
    };
    test::ExpectEachReadsAndWritesBack("SFDOORS.DAT", kFile, cases);
}

TEST(SfdoorsDat, WithoutLine33ItIsWrittenWith32Lines) {
    std::vector<std::string> lines = test::SplitText(kFile);
    lines.resize(32);
    DropDoor d;
    d.Put("SFDOORS.DAT", test::JoinText(lines));
    ASSERT_EQ(d.Read(), Returned());
    d.door.rec.minutesRemaining = 60;
    ASSERT_EQ(d.Write(), Returned());
    EXPECT_EQ(d.dir.Read("SFDOORS.DAT"), test::JoinText(lines));
}

TEST(SfdoorsDat, MalformedFilesEndThroughTheTrapAndStayAsTheyWere) {
    // 33000 characters exceed the 32767 a text can hold, hence error 14.
    const test::MalformedCase cases[] = {
        {"line too long", WithLine(kFile, 2, std::string(33000, 'J')), 14},
    };
    test::ExpectEachTrapsAndStays("SFDOORS.DAT", 120, cases);
}

TEST(SfdoorsDat, EveryCutOfTheFileReads) {
    // The callback names the expected outcome for a given cut. It is a normal return for each one,
    // so a shortened file must never reach the trap.
    test::ExpectEveryCutReadsOrTraps("SFDOORS.DAT", kFile,
                                     [](std::string_view) { return Returned(); });
}

}  // namespace
}  // namespace hw
