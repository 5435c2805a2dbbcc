// gtuser_bbs_test — GTUSER.BBS: fields found by blanks, level characters, the two time
// limits across midnight, the port and node of the configuration file, never written.
#include "kit/dropfiles/gtuser_bbs.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::Returned;
using test::Trapped;
using R = CallerRecord;

// Feeds caller files to a drop door and compares the resulting record with hand-worked values. One
// test reads the fixture held here, which the configuration and truncation tests use again; the
// others build single lines that differ in one detail. The clock and the configuration lines have
// to be in place before the read, since the minutes left, the port and the node are worked out
// from them. Malformed input is expected to end in a trap with a number and a location instead of
// a filled record.
const std::string kFile = Fixture("gtuser_bbs/remote_caller.bbs");

TEST(GtuserBbs, ReadsARemoteCallerAndIsNeverWritten) {
    DropDoor d;  // the door starts at 10:00
    d.Put("GTUSER.BBS", kFile);
    ASSERT_EQ(d.Read(), Returned());
    const R& r = d.door.rec;
    EXPECT_EQ(r.dropFileKind, 9);
    EXPECT_EQ(r.securityLevel, 42);  // K
    EXPECT_EQ(r.firstName, "JOHN");
    EXPECT_EQ(r.lastName, "CALLER");
    EXPECT_EQ(r.userName, "JOHN CALLER");
    EXPECT_EQ(r.lockedRateText, "19200");
    EXPECT_EQ(r.baudText, "2400");
    EXPECT_EQ(r.localMode, 0);
    EXPECT_EQ(r.ansiMode, -1);
    EXPECT_EQ(r.lastCallDate, "12/20/26");
    EXPECT_EQ(r.logonTimeText, "09:45");
    // 09:45 is 9 * 60 + 45 = 585.
    EXPECT_EQ(r.logonMinute, 585);
    EXPECT_EQ(r.minutesLeft, 30);  // the smaller limit, 45, less 15 minutes since logon
    EXPECT_EQ(r.localDisplay, -1);
    EXPECT_EQ(r.comPort, 1);  // no configuration lines 5 and 6
    EXPECT_EQ(r.nodeNumber, 1);

    // Both values now differ from what was read, so a write-back of either would change the file
    // and fail the comparison below.
    d.door.rec.minutesRemaining = 3;
    d.door.rec.securityLevel = 10;
    ASSERT_EQ(d.Write(), Returned());
    EXPECT_EQ(d.dir.Read("GTUSER.BBS"), kFile);
}

TEST(GtuserBbs, LevelCharacters) {
    // The scale runs backwards through each group: z to a give 1 to 26, Z to A give 27 to 52, 9 to
    // 0 give 53 to 62, and the other characters tried give 63. K is 15 letters before Z, hence 27
    // + 15 = 42 in the fixture. The 0xFF case matters where char is signed and the value is
    // negative.
    const std::pair<char, int32_t> cases[] = {{'z', 1},  {'a', 26}, {'Z', 27}, {'A', 52},
                                              {'9', 53}, {'0', 62}, {'#', 63}, {'\xff', 63}};
    for (auto [code, level] : cases) EXPECT_EQ(GtuserLevel(code), level) << code;
}

TEST(GtuserBbs, EdgeCases) {
    struct Case {
        std::string_view name;
        std::string line;
        int hour, minute;  // the door's start
        std::vector<std::string> config;
        std::function<void(const R&)> check;
    };
    // The smaller of the two limits counts, whichever comes first, less the minutes from logon to
    // the door's start. With 45 and 60, a logon at 23:55 and a start at 00:05, 10 minutes have
    // passed across midnight, so 45 - 10 = 35 remain.
    const Case cases[] = {
        {"a level through the file", "z JOHN CALLER 1 19200,2400 ANSI 12/20/26 60 45 09:45", 10, 0, {},
         [](const R& r) { EXPECT_EQ(r.securityLevel, 1); }},
        {"a last name ; is a blank", "K JOHN ; 1 2400 ANSI 12/20/26 60 45 09:45", 10, 0, {},
         [](const R& r) {
             // The name is first name, blank, last name. The last name has itself become a blank,
             // so two blanks follow JOHN.
             EXPECT_EQ(r.userName, "JOHN  ");
             // Without a comma in the speed field there is no locked rate, and the whole field is
             // the baud text.
             EXPECT_EQ(r.lockedRateText, "");
             EXPECT_EQ(r.baudText, "2400");
         }},
        {"LOCAL in the speed", "K JOHN CALLER 1 19200,LOCAL ANSI 12/20/26 60 45 09:45", 10, 0, {},
         [](const R& r) {
             EXPECT_EQ(r.baudText, "LOCAL");
             EXPECT_EQ(r.localMode, 1);
         }},
        {"graphics other than ANSI leave colour off", "K JOHN CALLER 1 2400 ansi 12/20/26 60 45 09:45",
         10, 0, {}, [](const R& r) { EXPECT_EQ(r.ansiMode, 0); }},
        {"limits 60 and 45, logon 10 minutes ago", "K JOHN CALLER 1 2400 ANSI 12/20/26 60 45 09:50",
         10, 0, {}, [](const R& r) { EXPECT_EQ(r.minutesLeft, 35); }},
        {"logon before midnight", "K JOHN CALLER 1 2400 ANSI 12/20/26 45 60 23:55", 0, 5, {},
         [](const R& r) { EXPECT_EQ(r.minutesLeft, 35); }},
        {"the character after the graphics field is skipped",
         "K JOHN CALLER 1 2400 ANSI  12/20/26 60 45 09:45", 10, 0, {},
         [](const R& r) {
             // The second blank after ANSI must not count as a separator, or the date would come
             // out empty and the limits would shift by one field.
             EXPECT_EQ(r.lastCallDate, "12/20/26");
             EXPECT_EQ(r.minutesLeft, 30);
         }},
        {"port and node from the configuration", std::string(kFile), 10, 0,
         {"GTUSER.BBS", "BBS", "SAM", "SYSOP", "3", "7"},
         [](const R& r) {
             // The fifth configuration line is the port and the sixth the node; the port's text is
             // kept beside its number.
             EXPECT_EQ(r.comPortText, "3");
             EXPECT_EQ(r.comPort, 3);
             EXPECT_EQ(r.nodeNumber, 7);
         }},
        {"port and node below 1 are 1", std::string(kFile), 10, 0,
         {"GTUSER.BBS", "BBS", "SAM", "SYSOP", "0", "-4"},
         [](const R& r) {
             EXPECT_EQ(r.comPort, 1);
             EXPECT_EQ(r.nodeNumber, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDoor d;
        d.clock.SetTime(c.hour, c.minute, 0);
        d.door.drop.configLines = c.config;
        d.Put("GTUSER.BBS", c.line + "\r\n");
        // A read that trapped stops the test here, because the check would otherwise judge a
        // record that was not filled.
        ASSERT_EQ(d.Read(), Returned());
        c.check(d.door.rec);
    }
}

TEST(GtuserBbs, MalformedFilesEndThroughTheTrap) {
    struct Case {
        std::string_view name;
        std::string bytes;
        int number, location;
    };
    // The second case has all fields but the logon time, so its line holds eight blanks where nine
    // are needed.
    const Case cases[] = {
        {"empty line", "\r\n", 5, 45},
        {"eight blanks", "K JOHN CALLER 1 2400 ANSI 12/20/26 60 45\r\n", 5, 45},
        {"one word", "GARBAGE\r\n", 5, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropDoor d;
        d.Put("GTUSER.BBS", c.bytes);
        EXPECT_EQ(d.Read(), Trapped(c.number, c.location));
    }
    DropDoor d;
    // The configuration's port line, held to the field's range (the line open then fails).
    d.door.drop.configLines = {"GTUSER.BBS", "BBS", "SAM", "SYSOP", "99999"};
    d.Put("GTUSER.BBS", kFile);
    EXPECT_EQ(d.Read(), Returned());
    // 99999 does not fit a signed 16-bit field, so the port is held at its maximum instead of
    // wrapping to an unrelated number.
    EXPECT_EQ(d.door.rec.comPort, 32767);
}

TEST(GtuserBbs, EveryCutOfTheFileReadsOrEndsCleanly) {
    // The line needs its nine blanks and something after the last one.
    std::size_t ninth = 0;
    // Each search starts one past the previous hit. Starting at the hit itself would find the same
    // blank nine times.
    for (int k = 0; k < 9; ++k) ninth = kFile.find(' ', k == 0 ? 0 : ninth + 1);
    test::ExpectEveryCutReadsOrTraps("GTUSER.BBS", kFile, [&](std::string_view prefix) {
        // The blank at index ninth needs ninth + 1 bytes, and one character of the logon time
        // makes ninth + 2. A cut ending on the blank itself therefore still traps.
        return prefix.size() >= ninth + 2 ? Returned() : Trapped(5, 45);
    });
}

}  // namespace
}  // namespace hw
