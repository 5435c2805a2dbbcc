// userinfo_dat_test — USERINFO.DAT read after its DOOR.SYS, written back alone, the hang-up
// line, and malformed files.
#include "kit/dropfiles/userinfo_dat.h"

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

const std::string kFile = Fixture("userinfo_dat/remote_caller.dat");
// The companion file that the reader takes first; USERINFO.DAT is then laid over it.
const std::string kDoorSys = Fixture("door_sys/remote_caller_crlf.sys");

// Goes through dir and not through Put, which these tests keep for the file the door is started
// with.
void PutDoorSys(DropDoor& d) { d.dir.Write("DOOR.SYS", kDoorSys); }

TEST(UserinfoDat, ReadsOverTheDoorSysBesideIt) {
    DropDoor d;
    PutDoorSys(d);
    std::string path = d.Put("USERINFO.DAT", kFile);
    ASSERT_EQ(d.Read(), Returned());
    const R& r = d.door.rec;
    EXPECT_EQ(r.dropFileKind, 8);
    // DOOR.SYS is read on the way, so the record must name USERINFO.DAT again afterwards and not
    // the companion.
    EXPECT_EQ(r.dropFilePath, r.savedDropPath);
    EXPECT_TRUE(r.dropFilePath.ends_with("USERINFO.DAT"));
    EXPECT_EQ(d.door.drop.dropFilePathAsGiven, path);
    // From DOOR.SYS, which USERINFO.DAT does not carry.
    EXPECT_EQ(r.comPort, 2);
    EXPECT_EQ(r.securityLevel, 100);
    EXPECT_EQ(r.localDisplay, -1);
    EXPECT_EQ(r.pageBell, -1);
    // From USERINFO.DAT over DOOR.SYS.
    EXPECT_EQ(r.baudText, "14400");
    EXPECT_EQ(r.minutesLeft, 30);
    EXPECT_EQ(r.logonTimeLine, "09:45:12");
    EXPECT_EQ(r.logonTimeText, "09:45");
    // 9 * 60 + 45 = 585; the 12 seconds are dropped, as they are in logonTimeText.
    EXPECT_EQ(r.logonMinute, 585);
    // Yes is stored as 1 by this reader, not as -1.
    EXPECT_EQ(r.errorCorrected, 1);
    EXPECT_EQ(r.extraNumber7, 1);
    EXPECT_EQ(r.aliasName, "JQC");
    EXPECT_EQ(r.extraText6, "N");
    EXPECT_EQ(r.extraNumber6, 2048);
    EXPECT_EQ(r.lastScanDate, "12-19-26");
}

TEST(UserinfoDat, OnlyUserinfoIsWrittenBackAndAHangUpSaysY) {
    for (int16_t hangUp : {0, 1}) {
        SCOPED_TRACE(hangUp ? "hang-up" : "normal exit");
        DropDoor d;
        PutDoorSys(d);
        d.Put("USERINFO.DAT", kFile);
        ASSERT_EQ(d.Read(), Returned());
        d.door.rec.minutesRemaining = 12;
        d.door.rec.hangUpAfterExit = hangUp;
        ASSERT_EQ(d.Write(), Returned());
        EXPECT_EQ(d.dir.Read("USERINFO.DAT"),
                  WithLine(WithLine(kFile, 8, "12"), 16, hangUp ? "Y" : "N"));
        // Still identical to the fixture, although its minutes are out of date by now.
        EXPECT_EQ(d.dir.Read("DOOR.SYS"), kDoorSys);
    }
}

TEST(UserinfoDat, LocalOnLineTwoOverridesThePortOfDoorSys) {
    DropDoor d;
    PutDoorSys(d);
    d.Put("USERINFO.DAT", WithLine(kFile, 2, "LOCAL"));
    ASSERT_EQ(d.Read(), Returned());
    // The port number from DOOR.SYS stays at 2; what marks the caller as local is baudText.
    EXPECT_EQ(d.door.rec.comPort, 2);
    EXPECT_EQ(d.door.rec.baudText, "LOCAL");
}

TEST(UserinfoDat, MissingOrMalformedFilesEndThroughTheTrap) {
    {
        SCOPED_TRACE("USERINFO.DAT missing after DOOR.SYS was read");
        DropDoor d;
        PutDoorSys(d);
        d.PointAt("USERINFO.DAT");
        // The arguments are the error number and the location. The fault comes only after DOOR.SYS
        // has filled the record, as the user name below shows.
        EXPECT_EQ(d.Read(), Trapped(53, 75));
        EXPECT_EQ(d.door.rec.userName, "JOHN Q CALLER");  // DOOR.SYS was read
    }
    {
        SCOPED_TRACE("its DOOR.SYS malformed");
        DropDoor d;
        d.dir.Write("DOOR.SYS", "C\r\n");
        d.Put("USERINFO.DAT", kFile);
        // USERINFO.DAT is whole here, so the error can only come from the one-line DOOR.SYS, and
        // it carries a location of its own.
        EXPECT_EQ(d.Read(), Trapped(5, 30));
    }
}

TEST(UserinfoDat, EveryCutOfTheFileReads) {
    // PutDoorSys runs as the setup, because a cut USERINFO.DAT still needs a complete DOOR.SYS
    // beside it to read at all.
    test::ExpectEveryCutReadsOrTraps(
        "USERINFO.DAT", kFile, [](std::string_view) { return Returned(); }, PutDoorSys);
}

}  // namespace
}  // namespace hw
