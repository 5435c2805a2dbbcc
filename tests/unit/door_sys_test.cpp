// door_sys_test — DOOR.SYS read into the record, written back, its edge cases and its
// malformed files.
#include "kit/dropfiles/door_sys.h"

#include <gtest/gtest.h>

#include "kit/dropfiles/getsys.h"
#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::Returned;
using test::Trapped;
using test::WithLine;
using R = CallerRecord;

// The two fixtures differ in their line ends, and the writer has to reproduce whichever kind it
// read. Cases that are not about line ends use the CR LF one.
const std::string kCrLf = Fixture("door_sys/remote_caller_crlf.sys");
const std::string kLf = Fixture("door_sys/remote_caller_lf.sys");

TEST(DoorSys, ReadsARemoteCaller) {
    DropDoor d;
    d.Put("DOOR.SYS", kCrLf);
    ASSERT_EQ(d.Read(), Returned());
    const R& r = d.door.rec;
    EXPECT_EQ(r.dropFileKind, 3);
    EXPECT_EQ(r.comPortText, "COM2:");
    // The number is parsed out of the port text, which is itself kept with its colon in
    // comPortText.
    EXPECT_EQ(r.comPort, 2);
    EXPECT_EQ(r.localMode, 0);
    EXPECT_EQ(r.baudText, "38400");
    EXPECT_EQ(r.connectRateLine, "38400");
    EXPECT_EQ(r.dataBits, 8);
    EXPECT_EQ(r.nodeNumber, 1);
    EXPECT_EQ(r.lockedRateText, "38400");
    // Switches are held as -1 for on and 0 for off, and go back to the file as Y and N.
    EXPECT_EQ(r.localDisplay, -1);
    EXPECT_EQ(r.printerOn, 0);
    EXPECT_EQ(r.pageBell, -1);
    EXPECT_EQ(r.callerAlarm, 0);
    EXPECT_EQ(r.userName, "JOHN Q CALLER");
    EXPECT_EQ(r.city, "SPRINGFIELD, IL");
    EXPECT_EQ(r.dataPhone, "217-555-0199");
    EXPECT_EQ(r.securityLevel, 100);
    EXPECT_EQ(r.timesOn, 47);
    EXPECT_EQ(r.lastCallDate, "12-20-26");
    EXPECT_EQ(r.minutesLeft, 60);
    EXPECT_EQ(r.graphicsText, "GR");
    // Derived from the graphics text: GR and RIP give -1, NG gives 0.
    EXPECT_EQ(r.ansiMode, -1);
    EXPECT_EQ(r.userRecordNumber, 118);
    EXPECT_EQ(r.maxDailyDownloadK, 1024);
    EXPECT_EQ(r.mainDirPath, "C:\\BBS\\MAIN");
    EXPECT_EQ(r.dropSysopName, "SAM SYSOP");
    EXPECT_EQ(r.aliasName, "JQC");
    EXPECT_EQ(r.errorCorrected, 1);
    EXPECT_EQ(r.lastScanDate, "12-19-26");
    EXPECT_EQ(r.logonTimeText, "09:45");
    // Minutes since midnight, worked out from the text above: 9 * 60 + 45 = 585.
    EXPECT_EQ(r.logonMinute, 585);
    EXPECT_EQ(r.downloadKTotal, 1500);
    EXPECT_EQ(r.userComment, "A friendly caller");
    EXPECT_EQ(r.messagesLeft, 88);
}

TEST(DoorSys, WriteBackChangesOnlyTheMinutesAndKeepsTheLineEnds) {
    // The line end travels with its fixture because WithLine has to end the replaced line the same
    // way. With the wrong one the expected text would differ even where the writer is right.
    for (auto [fixture, eol] : {std::pair{kCrLf, "\r\n"}, std::pair{kLf, "\n"}}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        DropDoor d;
        d.Put("DOOR.SYS", fixture);
        ASSERT_EQ(d.Read(), Returned());
        d.door.rec.minutesRemaining = 18;  // 60 at the start, 42 spent in the door
        ASSERT_EQ(d.Write(), Returned());
        EXPECT_EQ(d.dir.Read("DOOR.SYS"), WithLine(fixture, 19, "18", eol));
    }
}

TEST(DoorSys, SysopSwitchesAndLevelAreWrittenBack) {
    DropDoor d;
    d.Put("DOOR.SYS", kCrLf);
    ASSERT_EQ(d.Read(), Returned());
    d.door.rec.minutesRemaining = 60;
    d.door.rec.localDisplay = 0;
    d.door.rec.printerOn = -1;
    d.door.rec.securityLevel = 110;
    ASSERT_EQ(d.Write(), Returned());
    std::string want = WithLine(WithLine(WithLine(kCrLf, 6, "N"), 7, "Y"), 15, "110");
    EXPECT_EQ(d.dir.Read("DOOR.SYS"), want);
}

TEST(DoorSys, EdgeCases) {
    // A case gives the lines changed in the input, then the lines that differ from that input once
    // written back, the number of lines written, and an optional check of the record. An empty
    // second list means the changed input returns as it was: "COM16:" reads as local but stays
    // "COM16:", while "local" becomes "COM0:".
    const test::WriteBackCase cases[] = {
        {"LOCAL in any case is COM0:", {{1, "local"}}, {{1, "COM0:"}}, 52,
         [](const R& r) {
             // A local port overrides the speed with the word LOCAL, while connectRateLine keeps
             // the text from the file, so the original rate is not lost.
             EXPECT_EQ(r.comPort, 0);
             EXPECT_EQ(r.localMode, 1);
             EXPECT_EQ(r.baudText, "LOCAL");
             EXPECT_EQ(r.connectRateLine, "38400");
         }},
        {"COM16: is local", {{1, "COM16:"}}, {}, 52,
         [](const R& r) {
             EXPECT_EQ(r.comPort, 0);
             EXPECT_EQ(r.baudText, "LOCAL");
         }},
        {"COM0: is local", {{1, "COM0:"}}, {}, 52,
         [](const R& r) { EXPECT_EQ(r.localMode, 1); }},
        {"COM15: is a port", {{1, "COM15:"}}, {}, 52,
         [](const R& r) {
             // 15 is the highest number taken as a port. The neighbouring case with 16 falls to
             // port 0 and local mode.
             EXPECT_EQ(r.comPort, 15);
             EXPECT_EQ(r.baudText, "38400");
         }},
        {"empty line 33 writes 32 lines", {{33, ""}}, {}, 32, nullptr},
        {"empty line 34 writes 33 lines", {{34, ""}}, {}, 33, nullptr},
        {"a line after line 52 is not read and not written", {{53, "EXTRA"}}, {}, 52, nullptr},
        {"date with slashes", {{17, "01/05/95"}}, {{17, "01-05-95"}}, 52,
         [](const R& r) { EXPECT_EQ(r.lastCallDate, "01-05-95"); }},
        {"date with a four-digit year", {{17, "12-31-1994"}}, {{17, "12-31-94"}}, 52, nullptr},
        {"a short date is kept", {{17, "1/5/95"}}, {}, 52,
         [](const R& r) { EXPECT_EQ(r.lastCallDate, "1/5/95"); }},
        {"ng is no colour", {{20, "ng"}}, {{20, "NG"}}, 52,
         [](const R& r) { EXPECT_EQ(r.ansiMode, 0); }},
        {"rip is colour", {{20, "rip"}}, {{20, "RIP"}}, 52,
         [](const R& r) { EXPECT_EQ(r.ansiMode, -1); }},
        {"empty logon time is the door's start", {{44, ""}}, {{44, "10:00"}}, 52,
         [](const R& r) { EXPECT_EQ(r.logonMinute, 600); }},
        {"not error-correcting", {{38, "n"}}, {{38, "N"}}, 52,
         [](const R& r) { EXPECT_EQ(r.errorCorrected, 0); }},
        {"blanks around a text read trimmed and written back as they were",
         {{10, "  JOHN Q CALLER  "}, {24, "  3"}}, {{24, "3"}}, 52,
         [](const R& r) { EXPECT_EQ(r.userName, "JOHN Q CALLER"); }},
    };
    test::ExpectEachReadsAndWritesBack("DOOR.SYS", kCrLf, cases);
}

TEST(DoorSys, AShortFileReadsEmptyFieldsAndWritesThirtyTwoLines) {
    std::vector<std::string> lines = test::SplitText(kCrLf);
    lines.resize(20);
    DropDoor d;
    d.Put("DOOR.SYS", test::JoinText(lines));
    ASSERT_EQ(d.Read(), Returned());
    EXPECT_EQ(d.door.rec.pageLength, 0);
    EXPECT_EQ(d.door.rec.userComment, "");
    EXPECT_EQ(d.door.rec.messagesLeft, 0);
    EXPECT_EQ(d.door.rec.logonTimeText, "10:00");
    // Equal to the minutes in the file, so the first 20 lines return unchanged and only the added
    // ones need to be built below.
    d.door.rec.minutesRemaining = 60;
    ASSERT_EQ(d.Write(), Returned());
    // 21 page length, 26 record number and 28-31 are numbers; 33 empty ends the file.
    for (std::size_t n = 21; n <= 32; ++n)
        lines.push_back(n == 21 || n == 26 || (n >= 28 && n <= 31) ? "0" : "");
    EXPECT_EQ(d.dir.Read("DOOR.SYS"), test::JoinText(lines));
}

TEST(DoorSys, MalformedFilesEndThroughTheTrapAndStayAsTheyWere) {
    // The last value in each row is the expected error number. A port line of two characters gives
    // 5, and the garbage gives 5 for the same reason, since its first line is just two bytes. A
    // line of 40000 characters gives 14.
    const test::MalformedCase cases[] = {
        {"port line too short", WithLine(kCrLf, 1, "CO"), 5},
        {"empty file", "", 5},
        {"line too long", WithLine(kCrLf, 10, std::string(40000, 'J')), 14},
        {"binary garbage", std::string("\x01\x02\r\n\x80\xff\xfe", 7), 5},
    };
    // The 30 is the location reported along with each error number, and the file must still hold
    // its original bytes afterwards.
    test::ExpectEachTrapsAndStays("DOOR.SYS", 30, cases);
}

TEST(DoorSys, EveryCutOfTheFileReadsOrEndsCleanly) {
    test::ExpectEveryCutReadsOrTraps("DOOR.SYS", kCrLf, [](std::string_view prefix) {
        std::size_t first = prefix.find_first_of("\r\n");
        std::string_view line1 = prefix.substr(0, first);
        // Cuts "C" and "CO" trap, while "COM" already reads. The length is a sufficient test for
        // prefixes of this fixture only: a bare port number such as "2" is shorter and is still
        // accepted.
        return line1.size() < 3 ? Trapped(5, 30) : Returned();
    });
}

}  // namespace
}  // namespace hw
