// callinfo_bbs_test — CALLINFO.BBS read into the record, written back, its speed codes,
// optional last lines and malformed files.
#include "kit/dropfiles/callinfo_bbs.h"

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

const std::string kFile = Fixture("callinfo_bbs/remote_caller.bbs");

TEST(CallinfoBbs, ReadsARemoteCaller) {
    DropDoor d;
    d.Put("CALLINFO.BBS", kFile);
    ASSERT_EQ(d.Read(), Returned());
    const R& r = d.door.rec;
    EXPECT_EQ(r.dropFileKind, 4);
    EXPECT_EQ(r.userName, "JOHN Q CALLER");
    EXPECT_EQ(r.baudText, "9600");
    EXPECT_EQ(r.securityLevel, 100);
    EXPECT_EQ(r.minutesLeft, 60);
    // Yes is -1 and no is 0 in this field, as in errorCorrected; localMode uses 1 for yes.
    EXPECT_EQ(r.ansiMode, -1);
    EXPECT_EQ(r.minutesUsed, 15);
    EXPECT_EQ(r.logonTimeText, "09:45");
    // Minutes since midnight: 9 * 60 + 45 = 585.
    EXPECT_EQ(r.logonMinute, 585);
    // The date alone, with its slashes turned into dashes; extraText14 keeps the text with slashes
    // and time.
    EXPECT_EQ(r.lastCallDate, "12-20-26");
    EXPECT_EQ(r.extraText14, "12/20/26 18:30");
    EXPECT_EQ(r.timesOn, 47);
    EXPECT_EQ(r.comPortText, "COM2");
    EXPECT_EQ(r.comPort, 2);
    EXPECT_EQ(r.localMode, 0);
    EXPECT_EQ(r.lockedRateText, "38400");
    EXPECT_EQ(r.connectTypeText, "V.42BIS/MNP");
    // Follows from the MNP in the connection text; the V.32BIS case below gives 0.
    EXPECT_EQ(r.errorCorrected, -1);
    EXPECT_EQ(r.nodeNumber, 3);
    EXPECT_EQ(r.extraText7, "ENGLISH");
    EXPECT_EQ(r.localDisplay, -1);
}

TEST(CallinfoBbs, WriteBackChangesOnlyTheMinutes) {
    DropDoor d;
    d.Put("CALLINFO.BBS", kFile);
    ASSERT_EQ(d.Read(), Returned());
    d.door.rec.minutesRemaining = 35;
    d.door.rec.minutesUsed = 40;
    ASSERT_EQ(d.Write(), Returned());
    EXPECT_EQ(d.dir.Read("CALLINFO.BBS"), WithLine(WithLine(kFile, 5, "35"), 9, "40"));
}

TEST(CallinfoBbs, EdgeCases) {
    // Each case lists the lines changed before the read, then the lines that the write is expected
    // to change in turn, then the check of the record. An empty second list means the file comes
    // back as it was read: code 6 stays 6, but node 0 is written as 1.
    const test::WriteBackCase cases[] = {
        {"code 5 is local", {{2, "5"}}, {},
         [](const R& r) {
             EXPECT_EQ(r.baudText, "LOCAL");
             EXPECT_EQ(r.localMode, 1);
         }},
        {"LOCAL on line 28 wins over the speed", {{2, "0"}, {28, "local"}}, {{2, "5"}},
         [](const R& r) {
             EXPECT_EQ(r.baudText, "LOCAL");
             EXPECT_EQ(r.localMode, 1);
         }},
        {"unknown code kept", {{2, "6"}}, {}, [](const R& r) { EXPECT_EQ(r.baudText, "6"); }},
        {"code 0", {{2, "0"}}, {}, [](const R& r) { EXPECT_EQ(r.baudText, "2400"); }},
        {"port out of range is local, written as code 5", {{29, "COM16"}}, {{2, "5"}},
         [](const R& r) {
             EXPECT_EQ(r.comPort, 0);
             EXPECT_EQ(r.baudText, "LOCAL");
         }},
        {"MONO is no colour", {{6, "MONO"}}, {}, [](const R& r) { EXPECT_EQ(r.ansiMode, 0); }},
        {"no MNP, no error correction", {{33, "V.32BIS"}}, {},
         [](const R& r) { EXPECT_EQ(r.errorCorrected, 0); }},
        {"node below 1 is 1", {{35, "0"}}, {{35, "1"}},
         [](const R& r) { EXPECT_EQ(r.nodeNumber, 1); }},
        {"date line with slashes", {{18, "03/15/95 12:00"}}, {},
         [](const R& r) { EXPECT_EQ(r.lastCallDate, "03-15-95"); }},
    };
    test::ExpectEachReadsAndWritesBack("CALLINFO.BBS", kFile, cases);
}

TEST(CallinfoBbs, AThirtyLineFileIsNodeOneAndIsWrittenWithAllLines) {
    std::vector<std::string> lines = test::SplitText(kFile);
    lines.resize(30);
    DropDoor d;
    d.Put("CALLINFO.BBS", test::JoinText(lines));
    ASSERT_EQ(d.Read(), Returned());
    EXPECT_EQ(d.door.rec.nodeNumber, 1);
    EXPECT_EQ(d.door.rec.lockedRateText, "");
    d.door.rec.minutesRemaining = 60;
    ASSERT_EQ(d.Write(), Returned());
    lines.insert(lines.end(), {"", "", "", "", "1", ""});
    EXPECT_EQ(d.dir.Read("CALLINFO.BBS"), test::JoinText(lines));
}

TEST(CallinfoBbs, MalformedFilesEndThroughTheTrapAndStayAsTheyWere) {
    std::vector<std::string> cut = test::SplitText(kFile);
    cut.resize(28);
    const test::MalformedCase cases[] = {
        {"port line too short", WithLine(kFile, 29, "C2"), 5},
        {"no port line", test::JoinText(cut), 5},
    };
    test::ExpectEachTrapsAndStays("CALLINFO.BBS", 20, cases);
}

TEST(CallinfoBbs, EveryCutOfTheFileReadsOrEndsCleanly) {
    test::ExpectEveryCutReadsOrTraps("CALLINFO.BBS", kFile, [](std::string_view prefix) {
        std::vector<std::string> lines = test::SplitText(prefix);
        // The port line is the last one the read cannot do without, and three characters of it are
        // enough: a file cut after CO ends through the trap, one cut after COM is read.
        bool port = lines.size() >= 29 && lines[28].size() >= 3;
        return port ? Returned() : Trapped(5, 20);
    });
}

}  // namespace
}  // namespace hw
