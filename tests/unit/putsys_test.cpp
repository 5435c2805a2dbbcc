// putsys_test — the write-back by kind: kinds that write nothing, a kind the kit does not
// know, and a write-back that fails.
#include "kit/dropfiles/putsys.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/core/console.h"
#include "kit/core/errors.h"
#include "tests/support/drop_door.h"

namespace hw {
namespace {

using test::DropDoor;
using test::Fixture;
using test::Returned;
using test::Trapped;

TEST(PutSys, KindsFiveAndNineWriteNothingAndSayNothing) {
    for (int16_t kind : {5, 9}) {
        SCOPED_TRACE(kind);
        DropDoor d;
        d.Put("GTUSER.BBS", "as the BBS wrote it\r\n");
        d.door.rec.dropFileKind = kind;
        EXPECT_EQ(d.Write(), Returned());
        EXPECT_EQ(d.dir.Read("GTUSER.BBS"), "as the BBS wrote it\r\n");
        EXPECT_EQ(d.console.bells(), 0);
        EXPECT_EQ(d.console.RowText(20), std::string(80, ' '));
    }
}

TEST(PutSys, AnUnknownKindShowsTheErrorAndShutDownGoesOn) {
    for (int16_t kind : {0, 14, -1}) {
        SCOPED_TRACE(kind);
        DropDoor d;
        d.Put("DOOR.SYS", "as the BBS wrote it\r\n");
        d.door.rec.dropFileKind = kind;
        int64_t before = d.clock.NowMs();
        EXPECT_EQ(d.Write(), Returned());
        EXPECT_EQ(d.console.RowText(20).substr(19, 27), "Error writing System File!!");
        const std::string why = "No drop file of a known format was read (kind " +
                                std::to_string(kind) + "), so none can be written back.";
        EXPECT_EQ(d.console.RowText(21).substr(0, why.size()), why);
        EXPECT_TRUE(d.console.NoticeSaid(why));
        EXPECT_EQ(d.console.Cell(7 * 80 + 19), (207 << 8) | '#');  // the banner's "E"
        EXPECT_EQ(d.console.bells(), 1);
        EXPECT_GE(d.clock.NowMs() - before, 4 * 989);
        EXPECT_EQ(d.dir.Read("DOOR.SYS"), "as the BBS wrote it\r\n");
        EXPECT_EQ(d.line.output(), "");
    }
}

TEST(PutSys, AFailedWriteBackIsTrappedWithTheWritersLocation) {
    DropDoor d;
    d.Put("DOOR.SYS", Fixture("door_sys/remote_caller_crlf.sys"));
    ASSERT_EQ(d.Read(), Returned());
    // Something has taken the drop file's place that cannot be replaced by a file.
    std::filesystem::remove(d.dir.File("DOOR.SYS"));
    std::filesystem::create_directory(d.dir.File("DOOR.SYS"));
    d.dir.Write("DOOR.SYS/inside", "x");
    test::Outcome o = d.Write();
    EXPECT_TRUE(o.trapped);
    EXPECT_EQ(o.location, 31);
    EXPECT_NE(o.number, 0);
    EXPECT_EQ(d.dir.Read("DOOR.SYS/inside"), "x");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.dir.path()), {}), 2);  // + log
}

TEST(PutSys, ADropFileNowLinkedToADeviceIsRefusedAndLeftAlone) {
    // A link to /dev/null is what the door must never replace; a FIFO stands in for the
    // device, which a test cannot risk.
    DropDoor d;
    d.Put("DOOR.SYS", Fixture("door_sys/remote_caller_crlf.sys"));
    ASSERT_EQ(d.Read(), Returned());
    ASSERT_EQ(::mkfifo(d.dir.File("device").c_str(), 0644), 0);
    std::filesystem::remove(d.dir.File("DOOR.SYS"));
    std::filesystem::create_symlink(d.dir.File("device"), d.dir.File("DOOR.SYS"));
    EXPECT_EQ(d.Write(), test::Trapped(err::kPathFileAccess, 31));
    EXPECT_TRUE(std::filesystem::is_fifo(d.dir.File("device")));
    EXPECT_TRUE(std::filesystem::is_symlink(d.dir.File("DOOR.SYS")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(d.dir.path()), {}), 3);  // + log
}

}  // namespace
}  // namespace hw
