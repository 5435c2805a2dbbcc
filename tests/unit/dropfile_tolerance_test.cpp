// dropfile_tolerance_test — the values real BBS packages write, across every text format:
// unsigned maxima, negative "unlimited" values, empty numeric lines, bare port numbers,
// COM1 without a colon and blanks around values. Each reads, the values the door uses
// are held to their field's range, and the file goes back exactly as the BBS wrote it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::WriteBackCase;
using R = CallerRecord;

// The largest int32_t, and so the value a 32-bit field holds when the file gives something larger.
constexpr int32_t kMax32 = 2147483647;

// One text format with its base file. The cases are applied to that base one at a time, so a
// failure in one does not affect the next.
struct FormatCases {
    std::string_view dropName;
    std::string fixture;
    std::vector<WriteBackCase> cases;
    // Runs for formats that need more than their own file. USERINFO.DAT uses it to put a DOOR.SYS
    // beside the drop file; the other formats leave it empty, so the helper has to accept an empty
    // function.
    std::function<void(DropDoor&)> setup{};
};

// Clamping comes before arithmetic. In the GTUSER.BBS case 99999 minutes are first held to 32767,
// then the 15 minutes from the 09:45 logon to the 10:00 start are taken off, leaving 32752. In the
// other order the result would be 32767.
TEST(DropFileTolerance, ValuesRealPackagesWriteReadAndGoBackAsWritten) {
    // Kept in a variable because it serves twice, as the base of the first format and as the
    // companion file for USERINFO.DAT. The setup function captures it by reference, so it has to
    // outlive the loop below.
    const std::string doorSys = Fixture("door_sys/remote_caller_crlf.sys");
    // An empty second list demands that the changed input returns byte for byte, even where the
    // record holds a clamped or trimmed value. The writer therefore can't simply print the field.
    // The exception is an empty DORINFO level, which reads as 0 and is written as " 0".
    const FormatCases formats[] = {
        {"DOOR.SYS",
         doorSys,
         {
             {"unsigned maxima", {{15, "4294967295"}, {31, "4294967295"}, {46, "4294967295"}}, {},
              [](R& r) {
                  EXPECT_EQ(r.securityLevel, kMax32);
                  EXPECT_EQ(r.maxDailyDownloadK, kMax32);
              }},
             {"negative unlimited", {{31, "-1"}, {46, "-1"}, {19, "-1"}}, {},
              [](R& r) {
                  // -1 passes through unchanged. It is neither raised to 0 nor treated as a large
                  // unsigned value.
                  EXPECT_EQ(r.maxDailyDownloadK, -1);
                  EXPECT_EQ(r.minutesLeft, -1);
              }},
             {"empty numbers", {{16, ""}, {26, ""}, {52, ""}},
              {},
              [](R& r) {
                  // An empty number is 0 in the record but stays empty in the file.
                  EXPECT_EQ(r.timesOn, 0);
                  EXPECT_EQ(r.userRecordNumber, 0);
              }},
             {"16-bit field too small", {{16, "70000"}}, {},
              [](R& r) { EXPECT_EQ(r.timesOn, 32767); }},
             {"bare port number", {{1, "2"}}, {}, [](R& r) { EXPECT_EQ(r.comPort, 2); }},
             {"COM1 without colon", {{1, "COM1"}}, {}, [](R& r) { EXPECT_EQ(r.comPort, 1); }},
             {"blanks after values", {{15, "100  "}, {10, "JOHN Q CALLER "}, {1, "COM2: "}}, {},
              [](R& r) {
                  EXPECT_EQ(r.securityLevel, 100);
                  EXPECT_EQ(r.userName, "JOHN Q CALLER");
                  // The trailing blank after the colon must not hide the port number, and it has
                  // to be there again when the file is written.
                  EXPECT_EQ(r.comPort, 2);
              }},
         }},
        {"CALLINFO.BBS",
         Fixture("callinfo_bbs/remote_caller.bbs"),
         {
             {"unsigned maxima", {{4, "4294967295"}, {14, "4294967295"}}, {},
              [](R& r) { EXPECT_EQ(r.securityLevel, kMax32); }},
             {"node too large for 16 bits", {{35, "70000"}}, {},
              [](R& r) { EXPECT_EQ(r.nodeNumber, 32767); }},
             {"negative and empty numbers", {{14, "-1"}, {22, ""}}, {},
              [](R& r) {
                  EXPECT_EQ(r.maxDailyDownloadK, -1);
                  EXPECT_EQ(r.timesOn, 0);
              }},
             {"bare port number", {{29, "1"}}, {}, [](R& r) { EXPECT_EQ(r.comPort, 1); }},
             {"blanks after values", {{4, "100 "}, {29, "COM2 "}}, {},
              [](R& r) {
                  EXPECT_EQ(r.securityLevel, 100);
                  EXPECT_EQ(r.comPort, 2);
              }},
         }},
        {"DORINFO1.DEF",
         Fixture("dorinfo_def/remote_caller.def"),
         {
             {"unsigned maximum level", {{11, "4294967295"}}, {},
              [](R& r) { EXPECT_EQ(r.securityLevel, kMax32); }},
             {"bare port number", {{4, "1"}}, {}, [](R& r) { EXPECT_EQ(r.comPort, 1); }},
             {"port with colon", {{4, "COM2:"}}, {},
              [](R& r) { EXPECT_EQ(r.comPort, 2); }},
             {"empty level, written in the file's number form", {{11, ""}}, {{11, " 0"}}, [](R& r) { EXPECT_EQ(r.securityLevel, 0); }},
         }},
        {"SFDOORS.DAT",
         Fixture("sfdoors_dat/remote_caller.dat"),
         {
             {"unsigned maxima", {{11, "4294967295"}, {16, "999999999999"}, {27, "4294967295"}}, {},
              [](R& r) {
                  EXPECT_EQ(r.securityLevel, kMax32);
                  // 999999999999 exceeds even an unsigned 32-bit value, so the limit has to hold
                  // for input of more than ten digits too.
                  EXPECT_EQ(r.sfTimeValue, kMax32);
              }},
             {"negative and empty numbers", {{27, "-1"}, {24, ""}, {12, ""}}, {},
              [](R& r) {
                  EXPECT_EQ(r.maxDailyDownloadK, -1);
                  // An empty node line gives 0 here, not the node 1 that DORINFO falls back to
                  // when its file name has no digit.
                  EXPECT_EQ(r.nodeNumber, 0);
              }},
             {"node too large for 16 bits", {{24, "40000"}}, {},
              [](R& r) { EXPECT_EQ(r.nodeNumber, 32767); }},
         }},
        {"TRIBBS.SYS",
         Fixture("tribbs_sys/blanks_kept.sys"),
         {
             {"record number and level too large", {{1, "40000"}, {4, "9999999999"}}, {},
              [](R& r) {
                  EXPECT_EQ(r.userRecordNumber, 32767);
                  EXPECT_EQ(r.securityLevel, kMax32);
              }},
             {"negative and empty numbers", {{4, "-1"}, {11, ""}}, {},
              [](R& r) {
                  // A negative level is kept, so a comparison against a minimum level sees -1 and
                  // not the maximum.
                  EXPECT_EQ(r.securityLevel, -1);
                  EXPECT_EQ(r.nodeNumber, 0);
              }},
         }},
        {"USERINFO.DAT",
         Fixture("userinfo_dat/remote_caller.dat"),
         {
             {"carried numbers too large", {{10, "40000"}, {17, "4294967295"}}, {},
              [](R& r) { EXPECT_EQ(r.extraNumber7, 32767); }},
         },
         [&](DropDoor& d) { d.dir.Write("DOOR.SYS", doorSys); }},
        {"GTUSER.BBS",
         Fixture("gtuser_bbs/remote_caller.bbs"),
         {
             {"time limits too large",
              {{1, "K JOHN CALLER 1 19200,2400 ANSI 12/20/26 99999 4294967295 09:45"}}, {},
              [](R& r) { EXPECT_EQ(r.minutesLeft, 32767 - 15); }},
         }},
    };
    for (const FormatCases& f : formats) {
        SCOPED_TRACE(f.dropName);
        // The setup is handed on with the cases because each case starts from a fresh door and
        // needs its companion file again.
        test::ExpectEachReadsAndWritesBack(f.dropName, f.fixture, f.cases, f.setup);
    }
}

}  // namespace
}  // namespace hw
