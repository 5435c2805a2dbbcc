// getsys_test — the choice of reader by file name, opening by the name as given on a
// case-sensitive file system, and the message for a missing drop file.
#include "kit/dropfiles/getsys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <random>

#include "kit/core/console.h"
#include "kit/core/errors.h"
#include "kit/core/numbers.h"
#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::Returned;
using test::Trapped;

// Only the end of the path decides, so MYDOOR.SYS is read as a DOOR.SYS, while a further extension
// such as .BAK rules a name out. DORINFO may have a digit, a letter or nothing before .DEF.
TEST(GetSys, ChoosesTheReaderByTheEndOfThePath) {
    struct Case {
        std::string_view path;
        DropFileKind kind;  // None: no reader
    };
    const Case cases[] = {
        {"C:\\BBS\\NODE1\\DOOR.SYS", DropFileKind::DoorSys},
        {"/BBS/NODE1/MYDOOR.SYS", DropFileKind::DoorSys},
        {"CALLINFO.BBS", DropFileKind::CallinfoBbs},
        {"/BBS/DORINFO1.DEF", DropFileKind::DorinfoDef},
        {"DORINFO.DEF", DropFileKind::DorinfoDef},
        {"/BBS/DORINFOZ.DEF", DropFileKind::DorinfoDef},
        {"/SF/SFDOORS.DAT", DropFileKind::SfdoorsDat},
        {"/BBS/USERINFO.DAT", DropFileKind::UserinfoDat},
        {"/GT/GTUSER.BBS", DropFileKind::GtuserBbs},
        {"/TRI/TRIBBS.SYS", DropFileKind::TribbsSys},
        {"/BBS/DOOR.SYS.BAK", DropFileKind::None},
        {"/BBS/DOOR.TXT", DropFileKind::None},
        {"/BBS/DORINFO1.DEF.OLD", DropFileKind::None},
        {"", DropFileKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const DropFormat* f = DropFormatForPath(c.path);
        // A null format means that no reader fits and is compared as None.
        EXPECT_EQ(f ? f->kind : DropFileKind::None, c.kind);
    }
}

// A name without a reader is an ordinary false result, not an error: no trap, no bell, and the
// record's kind stays 0.
TEST(GetSys, AnUnknownNameReadsNothing) {
    DropDoor d;
    d.Put("NOTES.TXT", "anything\r\n");
    // Starts as true so that the false below can only come from GetSys.
    bool found = true;
    EXPECT_EQ(d.Run([&] { found = GetSys(d.door); }), Returned());
    EXPECT_FALSE(found);
    EXPECT_EQ(d.door.rec.dropFileKind, 0);
    EXPECT_EQ(d.console.bells(), 0);
}

TEST(GetSys, OpensTheNameAsGivenOrItsCaseInsensitiveMatch) {
    const std::string doorSys = Fixture("door_sys/remote_caller_crlf.sys");
    struct Case {
        std::string_view onDisk, given;
    };
    // The upper-cased path (/TMP/HWTEST...) never exists: every case reads by the given name.
    const Case cases[] = {{"door.sys", "door.sys"}, {"door.sys", "DOOR.SYS"}, {"Door.Sys", "door.SYS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.onDisk) + " given as " + std::string(c.given));
        DropDoor d;
        d.dir.Write(c.onDisk, doorSys);
        d.PointAt(c.given);
        ASSERT_EQ(d.Read(), Returned());
        EXPECT_EQ(d.door.rec.userName, "JOHN Q CALLER");
        // The record holds the upper-cased path even though the file was opened under another
        // spelling, so it cannot serve to find the file again on a case-sensitive system.
        EXPECT_EQ(d.door.rec.dropFilePath, Upper(d.dir.File(c.given)));
        // Written back to the file that was read, not a second one beside it.
        d.door.rec.minutesRemaining = 60;
        // With 60 minutes remaining, the written file equals the fixture byte for byte.
        ASSERT_EQ(d.Write(), Returned());
        EXPECT_EQ(d.dir.Read(c.onDisk), doorSys);
        // One directory entry shows that neither an upper-cased copy nor a temporary file was left
        // behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.dir.path()), {}), 1);
    }
}

TEST(GetSys, UserinfoFindsItsDoorSysByTheGivenName) {
    DropDoor d;
    d.dir.Write("door.sys", Fixture("door_sys/remote_caller_crlf.sys"));
    d.Put("userinfo.dat", Fixture("userinfo_dat/remote_caller.dat"));
    ASSERT_EQ(d.Read(), Returned());
    // A DOOR.SYS read by itself records kind 3; the 8 shows that reading the neighbour does not
    // leave its own kind behind.
    EXPECT_EQ(d.door.rec.dropFileKind, 8);
    EXPECT_EQ(d.door.rec.securityLevel, 100);  // from door.sys
    EXPECT_EQ(d.door.rec.minutesLeft, 30);     // from userinfo.dat
}

// PointAt is not called here, so the path in the record is the only one to go by, and it is used
// just as it stands.
TEST(GetSys, WithoutAGivenNameTheRecordsPathIsOpened) {
    DropDoor d;
    std::string path = d.dir.Write("DOOR.SYS", Fixture("door_sys/remote_caller_crlf.sys"));
    d.door.rec.dropFilePath = path;
    ASSERT_EQ(d.Read(), Returned());
    EXPECT_EQ(d.door.rec.dropFileKind, 3);
}

TEST(GetSys, AMissingDropFileIsToldLocallyThenTrapped) {
    struct Case {
        std::string_view name;
        int location;
        bool withDoorSys;
    };
    const Case cases[] = {
        {"DOOR.SYS", 30, false},     {"CALLINFO.BBS", 20, false}, {"DORINFO2.DEF", 40, false},
        {"GTUSER.BBS", 45, false},   {"TRIBBS.SYS", 73, false},   {"SFDOORS.DAT", 120, false},
        {"USERINFO.DAT", 30, false},  // its DOOR.SYS is missing: reported before it is read
        {"USERINFO.DAT", 75, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.withDoorSys ? " beside DOOR.SYS" : ""));
        DropDoor d;
        if (c.withDoorSys) d.dir.Write("DOOR.SYS", Fixture("door_sys/remote_caller_crlf.sys"));
        d.PointAt(c.name);
        int64_t before = d.clock.NowMs();
        // A different colour beforehand, so that the 12 on 0 found in the first cell must have
        // been set by the message.
        d.console.SetAttr(PcAttr(14, 1));
        // What the screen shows before the trap clears it: the row is read from the wait.
        std::string shown;
        uint16_t firstCell = 0;
        int bellsBefore = d.console.bells();
        // The -1 also marks that nothing has been captured yet: the hook keeps what it sees at the
        // first wait and ignores later ones.
        int bellsAtWait = -1;
        d.clock.onWait = [&] {
            if (bellsAtWait >= 0) return;
            shown = d.console.RowText(19).substr(19, 27);
            // Rows and columns count from 0 here but rows from 1 in RowText, so this is the first
            // character of the same text on row 19. The high byte of a cell is its colour, the low
            // byte its character.
            firstCell = d.console.Cell(18 * 80 + 19);
            bellsAtWait = d.console.bells();
        };
        EXPECT_EQ(d.Read(), Trapped(53, c.location));
        EXPECT_EQ(shown, "Error reading System File!!");
        EXPECT_EQ(firstCell, (PcAttr(12, 0) << 8) | 'E');
        EXPECT_EQ(bellsAtWait, bellsBefore + 1);
        // The message stays up for at least 3956 milliseconds on the rig's clock.
        EXPECT_GE(d.clock.NowMs() - before, 4 * 989);
        // The caller is told nothing; the message is for the local screen alone.
        EXPECT_EQ(d.line.output(), "");
    }
}

TEST(GetSys, ADropFileThatIsNoRegularFileIsTrappedWithoutWaitingOnIt) {
    // A FIFO nobody writes would hold a blocking open for ever; a binary format opens its
    // file through a second path.
    struct Case {
        std::string_view name;
        int location;
    };
    for (const Case& c : {Case{"DOOR.SYS", 30}, Case{"PCBOARD.SYS", 50}}) {
        SCOPED_TRACE(c.name);
        DropDoor d;
        ASSERT_EQ(::mkfifo(d.dir.File(c.name).c_str(), 0644), 0);
        d.PointAt(c.name);
        // The name exists, so the error is the one for path access and not 53 for a missing file.
        EXPECT_EQ(d.Read(), Trapped(err::kPathFileAccess, c.location));
        EXPECT_EQ(d.line.output(), "");
    }
}

// A temporary file whose maker has ended is cleared away when the drop file is next opened for
// reading, without a write being needed.
TEST(GetSys, OpeningTheDropFileRemovesWhatAKilledWriteBackLeft) {
    DropDoor d;
    d.dir.Write("DOOR.SYS", Fixture("door_sys/remote_caller_crlf.sys"));
    // The child exits at once and is waited for, because an unreaped child would still hold its
    // process id.
    pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string stale = d.dir.Write("DOOR.SYS.hwtmp." + std::to_string(ended) + ".k3Jd9Q", "JOHN");
    // Ten minutes old, so the file cannot be taken for one still being written.
    const timespec old[2] = {{std::time(nullptr) - 600, 0}, {std::time(nullptr) - 600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), old, 0), 0);
    d.PointAt("DOOR.SYS");
    ASSERT_EQ(d.Read(), Returned());
    EXPECT_FALSE(std::filesystem::exists(stale));
}

// Whatever the bytes, a read must either return normally or trap with one of two error numbers at
// the format's own location. The fixed seed gives the same 60 rounds for each name on every run,
// so a failing round can be repeated.
TEST(GetSys, RandomBytesReadOrEndInTheTrap) {
    struct Case {
        std::string_view name;
        int location;
    };
    const Case cases[] = {{"DOOR.SYS", 30},     {"CALLINFO.BBS", 20}, {"DORINFO1.DEF", 40},
                          {"SFDOORS.DAT", 120}, {"USERINFO.DAT", 75}, {"GTUSER.BBS", 45},
                          {"TRIBBS.SYS", 73}};
    // Mostly the bytes drop files are made of, so that the lines reach the conversions.
    static constexpr char kAlphabet[] = "\r\n\r\n    0123456789COM:-/,;LOCALYN\x1a\x00\xff";
    // The length is passed because the alphabet contains a NUL; the 1 taken off is the literal's
    // own terminator. CR, LF and the blank appear several times to be drawn more often.
    const std::string_view alphabet(kAlphabet, sizeof kAlphabet - 1);
    std::mt19937 random(20261222);
    for (const Case& c : cases) {
        for (int round = 0; round < 60; ++round) {
            // Sizes run from 0 to 399, so empty files are possible too. About one byte in eight is
            // then drawn from all 256 values instead of the alphabet.
            std::string bytes(random() % 400, ' ');
            for (char& b : bytes)
                b = random() % 8 ? alphabet[random() % alphabet.size()] : char(random() % 256);
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            DropDoor d;
            // A good DOOR.SYS lets the read get as far as the random file; without it every round
            // would trap at location 30.
            if (c.name == "USERINFO.DAT") d.dir.Write("DOOR.SYS", Fixture("door_sys/remote_caller_crlf.sys"));
            d.Put(c.name, bytes);
            test::Outcome o = d.Read();
            if (o.trapped) {
                EXPECT_TRUE(o.number == 5 || o.number == 6) << o.number;
                EXPECT_EQ(o.location, c.location);
                // A trapped read leaves the drop file exactly as it was.
                EXPECT_EQ(d.dir.Read(c.name), bytes);
                continue;
            }
            // The write back takes its time from minutesRemaining, so it is given the value just
            // read. Whatever a read accepted must also be writable.
            d.door.rec.minutesRemaining = d.door.rec.minutesLeft;
            EXPECT_EQ(d.Write(), Returned());
        }
    }
}

}  // namespace
}  // namespace hw
