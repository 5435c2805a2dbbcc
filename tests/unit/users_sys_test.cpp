// users_sys_test — USERS.SYS with its PCBOARD.SYS, PCBOARD.DAT and user record: what comes
// from which file, both block lengths, the write-back byte by byte for a normal exit and a
// hang-up, day numbers, the short PCBOARD.SYS, and faults that must change no file.
#include "kit/dropfiles/users_sys.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/core/hngwrk.h"
#include "tests/support/pcboard_fixture_door.h"

namespace hw {
namespace {

using test::Bytes;
using test::NodeDoor;
using test::PcboardNode;
using test::SetLe16;
using test::SetText;
using test::TempDir;
using test::ToString;

// A door set up on a node's files in a temporary directory. The members depend on each other from
// top to bottom: node and nd use dir, and door and rec are references into nd. Changing node alone
// alters only the images in memory; Rewrite or dir.Write brings a change to disk before the read.
struct KindTwo {
    TempDir dir;
    PcboardNode node;
    NodeDoor nd{dir};
    Door& door = nd.door;
    CallerRecord& rec = nd.door.rec;

    // 1500 gives the long USERS.SYS block with an alias, 1420 the 258-byte one without.
    explicit KindTwo(int16_t version = 1500) : node(dir, version) {
        nd.SetDropFile(node.usersSysPath);
        rec.doorTitle = "Lanternhall";
    }
    // Joins the files a write-back may touch into one string, so a single comparison shows whether
    // any of them changed. CALLER3 is added only if it exists, so a log that appears with text in
    // it also makes a difference.
    std::string Files() const {
        std::string all = dir.Read("PCBOARD.SYS") + "|" + dir.Read("USERS") + "|" +
                          dir.Read("USERS.SYS") + "|";
        if (std::filesystem::exists(dir.File("CALLER3"))) all += dir.Read("CALLER3");
        return all;
    }
    // Fifteen minutes since logon and in the door, five given by the sysop.
    void SpendFifteenMinutes() {
        nd.clock.SetTime(10, 15, 0);
        // Negative means time given. With 45 minutes left at logon, 45 - 15 + 5 leaves the 35 that
        // the normal-exit test expects.
        rec.sysopTimeAdjust = -5;
        RefreshTimes(door);
    }
};

TEST(UsersSys, TakesEachFieldFromItsFile) {
    // Both block lengths must fill the record alike; the alias is the one field that differs.
    for (int16_t version : {int16_t{1420}, int16_t{1500}}) {
        SCOPED_TRACE(version);
        KindTwo k(version);
        ReadUsersSys(k.door);
        const CallerRecord& r = k.rec;
        EXPECT_EQ(r.dropFileKind, 2);
        // From PCBOARD.SYS, but not its password, name, minutes used or language.
        EXPECT_EQ(r.baudText, "14400");
        EXPECT_EQ(r.lockedRateText, "38400");
        EXPECT_EQ(r.localDisplay, -1);
        EXPECT_EQ(r.pageBell, -1);
        EXPECT_EQ(r.sysopNextFlag, "N");
        EXPECT_EQ(r.errorCorrected, 1);
        EXPECT_EQ(r.ansiMode, -1);
        EXPECT_EQ(r.nodeChatFlag, "U");
        EXPECT_EQ(r.userRecordNumber, 2);
        // 512 * 1024: the record counts in bytes, the file in K.
        EXPECT_EQ(r.allowedBytes, 524288);
        EXPECT_EQ(r.firstName, "ALICE");
        // 10:00 as minutes since midnight.
        EXPECT_EQ(r.logonMinute, 600);
        EXPECT_EQ(r.logonTimeText, "10:00");
        EXPECT_EQ(r.timeAllowed, 60);
        EXPECT_EQ(r.minutesLeft, 45);
        EXPECT_EQ(r.nodeNumber, 3);
        EXPECT_EQ(r.comPort, 2);
        EXPECT_EQ(r.conferenceText, "7");
        // Stays at its starting value, as does the language below, because this reader leaves
        // those PCBOARD.SYS fields alone.
        EXPECT_EQ(r.minutesUsed, 0);
        EXPECT_EQ(r.languageText, "");
        // From the user record, only the three dates.
        EXPECT_EQ(r.lastCallDate, "12-31-94");
        // Kept as yymmdd text, unlike lastCallDate above, which is in mm-dd-yy form.
        EXPECT_EQ(r.lastScanDate, "950102");
        EXPECT_EQ(r.expirationDate, "991231");
        // From USERS.SYS; the name and password were padded with zero bytes.
        EXPECT_EQ(r.usersSysVersion, version);
        EXPECT_EQ(r.userName, "MARY JONES");
        EXPECT_EQ(r.password, "HUNTER2");
        EXPECT_EQ(r.city, "OAKDALE");
        EXPECT_EQ(r.dataPhone, "555-0300");
        EXPECT_EQ(r.homePhone, "555-0399");
        EXPECT_EQ(r.expertModeText, "Y");
        EXPECT_EQ(r.defaultProtocol, "X");
        EXPECT_EQ(r.securityLevel, 250);
        EXPECT_EQ(r.timesOn, 77);
        EXPECT_EQ(r.pageLength, 24);
        EXPECT_EQ(r.uploadCount, 5);
        EXPECT_EQ(r.downloadCount, 6);
        EXPECT_EQ(r.bytesDownloadedToday, 123456);
        EXPECT_EQ(r.userComment, "PLAYS CHESS");
        EXPECT_EQ(r.minutesUsedToday, 20);
        EXPECT_EQ(r.extraNumber7, 1234);
        EXPECT_EQ(r.extraNumber10, 99999);
        EXPECT_EQ(r.extraNumber11, -5);
        EXPECT_EQ(r.extraNumber3, 200);
        EXPECT_EQ(r.messagesLeft, 42);
        // The alias lies beyond byte 258, so a version 1420 block has no room for one.
        EXPECT_EQ(r.aliasName, version >= 1500 ? "MJ" : "");
    }
}

TEST(UsersSys, NormalExitWritesTheListedBytesOfAllThreeFiles) {
    KindTwo k;
    ReadUsersSys(k.door);
    k.SpendFifteenMinutes();
    // The expected images below contain these two results, so a wrong refresh should fail here and
    // not as a puzzling byte difference.
    ASSERT_EQ(k.rec.minutesUsed, 15);
    ASSERT_EQ(k.rec.minutesRemaining, 35);
    k.rec.securityLevel = 251;
    k.rec.sysopNextFlag = "X";
    WriteUsersSys(k.door);

    // The expected image starts from the bytes that were read and gets only the listed changes.
    // Comparing it whole therefore also proves that nothing else was written.
    Bytes block = k.node.usersSys;
    block[39] = 1;
    SetText(block, 134, "10:15 ");
    SetLe16(block, 145, 251);
    // The 15 minutes of this call are left out on a normal exit; they go to offset 54 of
    // PCBOARD.SYS instead.
    SetLe16(block, 220, 15);     // 20 used today before the call, less the 5 given
    // 36524 does not fit a signed 16-bit field, so its low 16 bits are stored, which read as
    // -29012.
    SetLe16(block, 222, static_cast<int16_t>(36524));  // expiration 991231
    EXPECT_EQ(k.dir.Read("USERS.SYS"), ToString(block));

    Bytes sys = k.node.pcboardSys;  // the language at 80 is not written
    SetText(sys, 8, "X");
    SetLe16(sys, 54, 15);
    SetLe16(sys, 109, 35);
    EXPECT_EQ(k.dir.Read("PCBOARD.SYS"), ToString(sys));

    // The user record gets the account values USERS.SYS gave.
    Bytes user = k.node.userRecord;
    // Text is padded with blanks to the full field, so no rest of a longer old value can remain.
    SetText(user, 25, "OAKDALE                 ");
    SetText(user, 61, "555-0300     ");
    SetText(user, 74, "555-0399     ");
    SetText(user, 99, "X");
    // A single byte here, while USERS.SYS keeps the same level in two; 251 fits both.
    user[107] = 251;
    SetLe16(user, 108, 77);
    user[110] = 24;
    SetLe16(user, 111, 5);
    SetLe16(user, 113, 6);
    SetText(user, 123, "PLAYS CHESS                   ");
    // The user's record number is 2 and records are 400 bytes long, so it starts at (2 - 1) * 400.
    EXPECT_EQ(k.dir.Read("USERS").substr(400, 400), ToString(user));
    // A normal exit leaves the caller log alone; only a hang-up adds to it.
    EXPECT_FALSE(std::filesystem::exists(k.dir.File("CALLER3")));
}

TEST(UsersSys, HangUpWritesTheHangUpRecordTheLogAndTheDayOfTheCall) {
    KindTwo k;
    ReadUsersSys(k.door);
    k.SpendFifteenMinutes();
    k.rec.hangUpAfterExit = 1;
    WriteUsersSys(k.door);

    Bytes block = k.node.usersSys;
    block[39] = 1;
    // Written only on a hang-up. 46377 is past 32767 and is stored as -19159.
    SetLe16(block, 132, static_cast<int16_t>(46377));  // 22 December 2026
    SetText(block, 134, "10:15 ");
    SetLe16(block, 220, 30);  // 20 before the call + 15 since logon - 5 given
    SetLe16(block, 222, static_cast<int16_t>(36524));
    EXPECT_EQ(k.dir.Read("USERS.SYS"), ToString(block));
    // The hang-up form replaces the whole file: 9 characters and 119 blanks make its 128 bytes,
    // and nothing of the old content survives.
    EXPECT_EQ(k.dir.Read("PCBOARD.SYS"), "-1 0-1 0N" + std::string(119, ' '));
    std::string log = k.dir.Read("CALLER3");
    // The log is made of 64-byte records, and this hang-up produces four of them.
    ASSERT_EQ(log.size(), 4u * 64);
    // The third record, at 2 * 64. Its text is 44 characters long, blanks fill it to 62, and CR LF
    // completes the 64.
    EXPECT_EQ(log.substr(128, 64), "12-22-26 (10:15) (3) MARY JONES Off Normally" +
                                       std::string(62 - 44, ' ') + "\r\n");
}

TEST(UsersSys, ALocalHangUpWritesNoCallerLog) {
    KindTwo k;
    ReadUsersSys(k.door);
    // Set after the read, which would otherwise decide the mode from the files. The hang-up form
    // of PCBOARD.SYS is written all the same; only the log is left out.
    k.rec.localMode = 1;
    k.rec.hangUpAfterExit = 1;
    WriteUsersSys(k.door);
    EXPECT_EQ(k.dir.Read("PCBOARD.SYS"), "-1 0-1 0N" + std::string(119, ' '));
    EXPECT_FALSE(std::filesystem::exists(k.dir.File("CALLER3")));
}

TEST(UsersSys, BlockLengthFollowsTheVersion) {
    {
        SCOPED_TRACE("version 1420: 258 bytes, and what follows them is never touched");
        KindTwo k(1420);
        // 258 + 27 is 285, the length of the long block, so the file's size suggests version 1500
        // and only the version number can tell the reader to stop at 258.
        std::string tail(27, 't');
        k.dir.Write("USERS.SYS", ToString(k.node.usersSys) + tail);
        ReadUsersSys(k.door);
        EXPECT_EQ(k.door.drop.usersSys.size(), 258u);
        // Gives the writer an alias it must ignore; if it wrote one, the tail would change.
        k.rec.aliasName = "NOT WRITTEN";
        WriteUsersSys(k.door);
        std::string after = k.dir.Read("USERS.SYS");
        ASSERT_EQ(after.size(), 285u);
        EXPECT_EQ(after.substr(258), tail);
    }
    {
        SCOPED_TRACE("version 1500 with alias marker 0: no alias, 26 blanks written");
        KindTwo k(1500);
        // Changes the image in memory; Rewrite below puts it on disk, and must run before the
        // read.
        SetText(k.node.usersSys, 258, "0");
        k.node.Rewrite();
        ReadUsersSys(k.door);
        EXPECT_EQ(k.rec.aliasName, "");
        WriteUsersSys(k.door);
        std::string after = k.dir.Read("USERS.SYS");
        ASSERT_EQ(after.size(), 285u);
        // The marker stays and the 26 alias bytes behind it become blanks, which fills the block
        // from 258 to 285.
        EXPECT_EQ(after.substr(258), "0" + std::string(26, ' '));
    }
}

TEST(UsersSys, DayNumbers) {
    struct Case {
        int32_t y, m, d;
        int32_t want;
    };
    // Day 1 is 1 January 1900, and 1900 has no leap day: 100 * 365 + 24 leap days + 1 makes 36525
    // for 1 January 2000. From there 31 + 29 days lead to 36585 on 1 March, since 2000 does have
    // one.
    const Case dates[] = {
        {1900, 1, 1, 1},      {1995, 3, 1, 34758},  {1996, 2, 10, 35104},
        {1999, 12, 31, 36524}, {2000, 1, 1, 36525},  {2000, 3, 1, 36585},
        {2026, 12, 22, 46377},  // past 32767: stored as its low 16 bits
    };
    for (const Case& c : dates) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        // The wanted values are written in full and narrowed here, so 46377 is compared as -19159.
        EXPECT_EQ(DayNumber(c.y, c.m, c.d), static_cast<int16_t>(c.want));
    }
    struct Text {
        const char* yymmdd;
        int32_t want;
    };
    // Text without a date must give 0 and not some day in 1900, or an account with no expiration
    // would get one.
    const Text texts[] = {
        {"991231", 36524},
        {"950301", 34758},
        {"251231", 46021},  // a real date of this century is not one of 1925
        {"000000", 0},      // no expiration stays day 0
        {"      ", 0},
        {".91231", static_cast<int16_t>(DayNumber(2001, 12, 31))},  // .9 is rounded, to 1
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.yymmdd);
        EXPECT_EQ(YymmddDayNumber(t.yymmdd), static_cast<int16_t>(t.want));
    }
}

TEST(UsersSys, APcboardSysUnder128BytesEndsTheDoorWithItsMessage) {
    // An empty file, and one that is a single byte short.
    for (size_t length : {size_t{0}, size_t{127}}) {
        SCOPED_TRACE(length);
        KindTwo k;
        k.dir.Write("PCBOARD.SYS", ToString(k.node.pcboardSys).substr(0, length));
        std::string before = k.Files();
        int64_t start = k.nd.clock.NowMs();
        try {
            ReadUsersSys(k.door);
            FAIL() << "the reader returned";
        } catch (const DoorEnded& e) {
            EXPECT_EQ(e.code, 0);
        }
        // Row 19 from column 20 on; 25 is the length of the message.
        EXPECT_EQ(k.nd.console.RowText(19).substr(19, 25), "Error reading PCBOARD.SYS");
        EXPECT_EQ(k.nd.console.bells(), 1);
        EXPECT_GE(k.nd.clock.NowMs() - start, 3900);  // the four-second pause
        EXPECT_EQ(k.rec.usersSysVersion, 0);           // USERS.SYS was not read
        EXPECT_EQ(k.Files(), before);
    }
    // The other side of the limit: the untouched fixture must read without ending the door.
    KindTwo exact;
    EXPECT_NO_THROW(ReadUsersSys(exact.door));
}

TEST(UsersSys, ABlankConnectSpeedEndsAtOnce) {
    KindTwo k;
    // Only the speed field is blanked, and the file keeps its full length, so the length check
    // cannot be what ends the door.
    SetText(k.node.pcboardSys, 18, "     ");
    k.node.Rewrite();
    try {
        ReadUsersSys(k.door);
        FAIL() << "the reader returned";
    } catch (const DoorEnded& e) {
        EXPECT_EQ(e.code, 0);
    }
    // No bell, in contrast to the short file, which sounds one with its message.
    EXPECT_EQ(k.nd.console.bells(), 0);
}

TEST(UsersSys, MissingFilesAreRunTimeErrors) {
    struct Case {
        const char* file;
        int16_t location;
    };
    // The error number is the same for all three, so the location is what tells which file was
    // missing.
    for (const Case& c : {Case{"PCBOARD.SYS", 60}, Case{"USERS.SYS", 61}, Case{"PCBOARD.DAT", 51}}) {
        SCOPED_TRACE(c.file);
        KindTwo k;
        std::filesystem::remove(k.dir.File(c.file));
        try {
            ReadUsersSys(k.door);
            // Unlike FAIL, this does not leave the test, so the remaining files are still tried.
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, 53);
            EXPECT_EQ(e.location, c.location);
        }
    }
}

TEST(UsersSys, AValueThatDoesNotFitItsByteChangesNoFile) {
    struct Case {
        const char* name;
        int32_t level;
        int16_t pageLength, extra3;
        int16_t location;
    };
    // A byte holds 0 to 255. Level 300 would fit the two-byte field of USERS.SYS, but the user
    // record has one byte for it, hence location 55; the extra byte belongs to the USERS.SYS block
    // and fails at 65.
    const Case cases[] = {
        {"page length 256", 250, 256, 200, 55},
        {"level 300 in the user record's byte", 300, 24, 200, 55},
        {"extra byte -1", 250, 24, -1, 65},
        {"extra byte 256", 250, 24, 256, 65},
    };
    // The hang-up path writes different images but has to reject the same values.
    for (Flag hangUp : {Flag{0}, Flag{1}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (hangUp ? ", hanging up" : ", normal exit"));
            KindTwo k;
            ReadUsersSys(k.door);
            k.rec.hangUpAfterExit = hangUp;
            k.rec.securityLevel = c.level;
            k.rec.pageLength = c.pageLength;
            k.rec.extraNumber3 = c.extra3;
            // Taken after the record was changed and before the write. For it to match afterwards,
            // the range checks must be finished before the first file is written.
            std::string before = k.Files();
            try {
                WriteUsersSys(k.door);
                ADD_FAILURE() << "no error";
            } catch (const RuntimeError& e) {
                // Error 5 is for a value outside a byte; a computed int16 that overflows gives 6
                // in the next test.
                EXPECT_EQ(e.number, 5);
                EXPECT_EQ(e.location, c.location);
            }
            EXPECT_EQ(k.Files(), before);
        }
    }
}

// The int16 fields the write-back computes: an overflow is error 6 at the writer of the file,
// found while the images are built, so no file changes. Where two fields of the block are out
// of range, the first in the block is the one raised.
TEST(UsersSys, AComputedValueThatOverflowsChangesNoFile) {
    struct Case {
        const char* name;
        Flag hangUp;
        int32_t allowedBytes;
        int16_t timeAdjust, extra3;
        int16_t location;
    };
    // 32768 K is one more than an int16 holds. For the minutes, 20 used before the call plus 32767
    // makes 32787. In the last case both fields are out of range, and error 6 rather than the
    // byte's 5 shows that the minutes were checked first.
    const Case cases[] = {
        {"32768 K allowed", 0, 32768 * 1024, 0, 200, 56},
        {"minutes used today past 32767", 0, 0, 32767, 200, 65},
        {"the same, hanging up", 1, 0, 32767, 200, 65},
        {"the same with the later extra byte 256", 0, 0, 32767, 256, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KindTwo k;
        ReadUsersSys(k.door);
        k.rec.hangUpAfterExit = c.hangUp;
        // Zero in the cases about minutes, so that this field cannot be the one that overflows.
        k.rec.allowedBytes = c.allowedBytes;
        k.rec.sysopTimeAdjust = c.timeAdjust;  // 20 minutes used today before the call
        k.rec.extraNumber3 = c.extra3;
        std::string before = k.Files();
        try {
            WriteUsersSys(k.door);
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, 6);
            EXPECT_EQ(e.location, c.location);
        }
        EXPECT_EQ(k.Files(), before);
    }
}

}  // namespace
}  // namespace hw
