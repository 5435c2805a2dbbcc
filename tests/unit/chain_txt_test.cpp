// chain_txt_test — CHAIN.TXT read as hosts write it: the full file, LF-only and short files,
// the flag lines some hosts add, a local caller, blanks and text where numbers belong;
// nothing written back.
#include "kit/dropfiles/chain_txt.h"

#include <gtest/gtest.h>

#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::JoinText;
using test::Returned;
using test::SplitText;
using test::WithLine;
using test::WithLines;
using R = CallerRecord;

// A complete file with CR LF ends; the cases below are copies of it with a few lines replaced,
// numbered from 1.
const std::string kFile = Fixture("chain_txt/remote_caller_crlf.txt");

// Keeps the first n lines and joins them with eol. n must not exceed the fixture's line count, or
// resize would add empty lines instead of cutting.
std::string FirstLines(std::size_t n, std::string_view eol) {
    std::vector<std::string> lines = SplitText(kFile);
    lines.resize(n);
    return JoinText(lines, eol);
}

TEST(ChainTxt, ReadsARemoteCallerAndWritesNothingBack) {
    for (std::string_view name : {"CHAIN.TXT", "chain.txt"}) {
        SCOPED_TRACE(name);
        DropDoor d;
        d.Put(name, kFile);
        ASSERT_EQ(d.Read(), Returned());
        const R& r = d.door.rec;
        EXPECT_EQ(r.dropFileKind, 12);
        EXPECT_EQ(r.userRecordNumber, 42);
        EXPECT_EQ(r.aliasName, "Janie");
        EXPECT_EQ(r.userName, "Jane Roe");
        EXPECT_EQ(r.lastCallDate, "03/13/95");
        EXPECT_EQ(d.door.drop.terminal.columns, 80);
        EXPECT_EQ(d.door.drop.terminal.rows, 25);
        EXPECT_EQ(r.securityLevel, 50);
        EXPECT_EQ(r.ansiMode, -1);
        EXPECT_EQ(r.graphicsText, "GR");
        // 45 * 60 is 2700, which leaves 59 seconds; rounding to the nearest minute would give 46
        // and promise the caller time the host has not granted.
        EXPECT_EQ(r.minutesLeft, 45) << "2759 seconds, rounded down";
        EXPECT_EQ(r.genDirPath, "/bbs/gfiles/");
        EXPECT_EQ(r.mainDirPath, "/bbs/data/");
        EXPECT_EQ(r.baudText, "38400");
        EXPECT_EQ(r.lockedRateText, "38400");
        EXPECT_EQ(r.comPort, 1);
        EXPECT_EQ(r.comPortText, "COM1:");
        EXPECT_EQ(r.dropBbsName, "Lantern Point BBS");
        EXPECT_EQ(r.dropSysopName, "Sam Sysop");
        EXPECT_EQ(r.logonTimeText, "19:12");
        // The time is held twice, as text and as minutes since midnight: 19 * 60 + 12 is 1152.
        EXPECT_EQ(r.logonMinute, 19 * 60 + 12);
        EXPECT_EQ(r.uploadKTotal, 100);
        EXPECT_EQ(r.uploadCount, 3);
        EXPECT_EQ(r.downloadKTotal, 310);
        EXPECT_EQ(r.downloadCount, 12);
        EXPECT_EQ(r.nodeNumber, 1);
        // A value that differs from the file's, so that a write-back could not go unnoticed when
        // the bytes are compared with kFile.
        d.door.rec.minutesRemaining = 5;
        ASSERT_EQ(d.Write(), Returned());
        EXPECT_EQ(d.dir.Read(name), kFile);
    }
}

TEST(ChainTxt, ValuesHostsWriteAllRead) {
    struct Case {
        std::string_view name;
        std::string bytes;
        std::function<void(const DropDoor&)> check;
    };
    // No case here expects a refusal: a value that cannot be read falls back to 0 or is held at
    // the field's limit, and the read still returns normally.
    const Case cases[] = {
        {"30 lines, LF ends: no com baud line", FirstLines(30, "\n"),
         [](const DropDoor& d) {
             EXPECT_EQ(d.door.drop.lineEnd, "\n");
             // The file stops before the com baud line, yet the locked rate must still be filled,
             // with the same 38400 the full file gives.
             EXPECT_EQ(d.door.rec.lockedRateText, "38400");
             EXPECT_EQ(d.door.rec.downloadCount, 12);
         }},
        {"37 lines: the hosts' flag lines kept",
         WithLines(kFile, {{33, "1"}, {34, "0"}, {35, "0"}, {36, "1"}, {37, "last"}}),
         [](const DropDoor& d) {
             // The added lines are kept in textLines, and the last also lands in extraText15; the
             // name is checked to show that the fields before them have not shifted.
             EXPECT_EQ(d.door.drop.textLines.size(), 37u);
             EXPECT_EQ(d.door.rec.extraText15, "last");
             EXPECT_EQ(d.door.rec.userName, "Jane Roe");
         }},
        {"a local caller: remote 0, baud 0", WithLines(kFile, {{15, "0"}, {20, "0"}, {21, "0"}}),
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.baudText, "LOCAL"); }},
        {"remote 0 alone is local", WithLine(kFile, 15, "0"),
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.baudText, "LOCAL"); }},
        {"a network host's port 0 is port 1", WithLine(kFile, 21, "0"),
         [](const DropDoor& d) {
             EXPECT_EQ(d.door.rec.comPort, 1);
             EXPECT_EQ(d.door.rec.baudText, "38400");
         }},
        {"no real name: the alias", WithLine(kFile, 3, ""),
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.userName, "Janie"); }},
        {"blanks and text where numbers belong",
         WithLines(kFile, {{9, "wide"}, {10, ""}, {11, " 20 "}, {14, "yes"}, {16, "lots"}, {24, "x"}}),
         [](const DropDoor& d) {
             // Text and an empty line both read as 0, which for the terminal's size means that
             // none was given. Blanks around a number are dropped, so " 20 " is level 20, and
             // "yes" does not count as a yes for ANSI.
             EXPECT_EQ(d.door.drop.terminal.columns, 0);
             EXPECT_EQ(d.door.drop.terminal.rows, 0);
             EXPECT_EQ(d.door.rec.securityLevel, 20);
             EXPECT_EQ(d.door.rec.ansiMode, 0);
             EXPECT_EQ(d.door.rec.minutesLeft, 0);
             EXPECT_EQ(d.door.rec.logonTimeText, "00:00");
         }},
        {"under a minute left is 0 minutes; huge values held",
         WithLines(kFile, {{16, "59"}, {11, "4294967295"}, {9, "-80"}}),
         [](const DropDoor& d) {
             // 59 seconds is less than one whole minute. 4294967295 does not fit a signed 32-bit
             // level and must be held at the top; wrapped round, it would become -1. A negative
             // width counts as no width.
             EXPECT_EQ(d.door.rec.minutesLeft, 0);
             EXPECT_EQ(d.door.rec.securityLevel, 2147483647);
             EXPECT_EQ(d.door.drop.terminal.columns, 0);
         }},
        {"seconds beyond the field: the most minutes it holds", WithLine(kFile, 16, "99999999"),
         [](const DropDoor& d) { EXPECT_EQ(d.door.rec.minutesLeft, 32767); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new door for each case, so a value left in the record by one file cannot satisfy the
        // check of the next.
        DropDoor d;
        d.Put("CHAIN.TXT", c.bytes);
        ASSERT_EQ(d.Read(), Returned());
        c.check(d);
    }
}

}  // namespace
}  // namespace hw
