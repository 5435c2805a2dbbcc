// The real lhall on a PCBoard node: started on PCBOARD.SYS and on USERS.SYS, the sysop's
// ALT-X and ALT-N on the status line, Q at the menu, and the binary files it wrote back.
#include <ctime>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/pcboard_fixture.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

using test::Bytes;
using test::SetLe16;
using test::SetText;
using test::ToString;

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";
// The sysop keys by their Ctrl-A form, which every terminal passes through.
constexpr std::string_view kAltX = "\x01x";
constexpr std::string_view kAltN = "\x01n";

int MinuteNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_hour * 60 + tm.tm_min;
}

std::string HhMm(int minute) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minute / 60 % 24, minute % 60);
    return buf;
}

class PcboardNodeRun : public ::testing::Test {
protected:
    // A caller on port 1 (the harness's caller line) who logged on this minute.
    void MakeNode(int16_t usersSysVersion, std::string_view dropName) {
        node.emplace(dir, usersSysVersion);
        logonMinute = MinuteNow();
        SetText(node->pcboardSys, 125, "1");
        SetLe16(node->pcboardSys, 52, static_cast<int16_t>(logonMinute));
        SetText(node->pcboardSys, 56, HhMm(logonMinute));
        node->Rewrite();
        dir.Write("DOOR.CFG", CrLfLines({std::string(dropName), "Lanternhall Test BBS", "Sam", "Sysop"}));
        dir.Write("LHALL.CFG", "a\r\nb\r\nc\r\nd\r\n0\r\n");
        dir.Write("LHALL.DAT", "Date\r\ndate\r\n");
    }
    // Waits until the blinking flag at row 24, column 74 of the sysop's screen shows want.
    bool FlagShows(DoorRun& door, const std::string& want) {
        return door.WaitFor([&] {
            Screen::Cell c = door.local().At(24, 74);
            std::string shown = c.text.empty() ? " " : c.text;
            return shown == want && c.blink;
        });
    }
    // The minutes the door may have written: 0 or 1 minute since logon.
    bool MinutesAre(const Bytes& written, int16_t leftAtStart) {
        for (int used : {0, 1}) {
            if (test::Le16At(written, 54) == used && test::Le16At(written, 109) == leftAtStart - used)
                return true;
        }
        return false;
    }

    test::TempDir dir;
    std::optional<test::PcboardNode> node;
    int logonMinute{0};
};

TEST_F(PcboardNodeRun, PcboardSysSysopKeysFlipTheNextFlagAndQuitWritesItBack) {
    MakeNode(0, "PCBOARD.SYS");
    DoorRun door(dir.path(), {"DOOR.CFG"});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text() << door.local().Text();
    ASSERT_TRUE(FlagShows(door, "N")) << door.local().Text();
    EXPECT_TRUE(door.local().Row(24).find("ALICE WALKER") != std::string::npos) << door.local().Row(24);

    door.TypeLocal(kAltX);  // N -> X
    ASSERT_TRUE(FlagShows(door, "X")) << door.local().Row(24);
    door.TypeLocal(kAltX);  // X -> blank
    ASSERT_TRUE(FlagShows(door, " ")) << door.local().Row(24);
    door.TypeLocal(kAltN);  // blank -> N
    ASSERT_TRUE(FlagShows(door, "N")) << door.local().Row(24);
    door.TypeLocal(kAltX);  // N -> X
    ASSERT_TRUE(FlagShows(door, "X")) << door.local().Row(24);

    door.TypeCaller("Q\r");
    ASSERT_EQ(door.WaitExit(), 0);

    Bytes written = test::ToBytes(dir.Read("PCBOARD.SYS"));
    ASSERT_EQ(written.size(), 128u);
    EXPECT_TRUE(MinutesAre(written, 45));
    // Every other byte is as the BBS wrote it, but the sysop-next character.
    Bytes want = node->pcboardSys;
    SetText(want, 8, "X");
    want[54] = written[54], want[55] = written[55], want[109] = written[109], want[110] = written[110];
    EXPECT_EQ(ToString(written), ToString(want));
    EXPECT_EQ(dir.Read("USERS"), node->UserFile());
    EXPECT_FALSE(std::filesystem::exists(dir.File("CALLER3")));
}

TEST_F(PcboardNodeRun, UsersSysQuitWritesTheBlockAndPcboardSysBack) {
    MakeNode(1500, "USERS.SYS");
    DoorRun door(dir.path(), {"DOOR.CFG"});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text() << door.local().Text();
    // The caller's prompt can arrive before the sysop's screen has been drawn.
    EXPECT_TRUE(door.WaitForLocal("MARY JONES")) << door.local().Row(24);
    ASSERT_TRUE(FlagShows(door, "N")) << door.local().Text();
    door.TypeLocal(kAltN);  // N -> blank
    ASSERT_TRUE(FlagShows(door, " ")) << door.local().Row(24);
    door.TypeCaller("Q\r");
    ASSERT_EQ(door.WaitExit(), 0);

    Bytes sys = test::ToBytes(dir.Read("PCBOARD.SYS"));
    ASSERT_EQ(sys.size(), 128u);
    EXPECT_EQ(sys[8], ' ');
    EXPECT_TRUE(MinutesAre(sys, 45));

    Bytes block = test::ToBytes(dir.Read("USERS.SYS"));
    ASSERT_EQ(block.size(), 285u);
    std::string lastOn = test::TextAt(block, 134, 6);
    EXPECT_TRUE(lastOn == HhMm(logonMinute) + " " || lastOn == HhMm(logonMinute + 1) + " ") << lastOn;
    Bytes want = node->usersSys;
    want[39] = 1;
    SetText(want, 134, lastOn);
    SetLe16(want, 220, 20);                            // used today before the call, no change
    SetLe16(want, 222, static_cast<int16_t>(36524));  // expiration 991231
    EXPECT_EQ(ToString(block), ToString(want));
}

// PCBOARD.SYS and USERS.SYS named on the command line: no DOOR.CFG, the same caller.
TEST_F(PcboardNodeRun, NamedOnTheCommandLine) {
    for (auto [version, name] : {std::pair<int16_t, const char*>{0, "PCBOARD.SYS"}, {1500, "USERS.SYS"}}) {
        SCOPED_TRACE(name);
        MakeNode(version, name);
        std::filesystem::remove(dir.File("DOOR.CFG"));
        DoorRun door(dir.path(), {dir.File(name)});
        ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text() << door.local().Text();
        door.TypeCaller("Q\r");
        ASSERT_EQ(door.WaitExit(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.File("HNGWRK.ERR")));
    }
}

TEST_F(PcboardNodeRun, APcboardSysLeftByAHangUpEndsTheDoorAtOnce) {
    MakeNode(0, "PCBOARD.SYS");
    // What a door that hung up leaves: the switches, the sysop-next character, blanks.
    std::string hungUp = "-1 0-1 0N" + std::string(119, ' ');
    dir.Write("PCBOARD.SYS", hungUp);
    DoorRun door(dir.path(), {"DOOR.CFG"});
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(door.callerBytes(), "");
    EXPECT_FALSE(door.local().Contains("Error")) << door.local().Text();
    EXPECT_EQ(dir.Read("PCBOARD.SYS"), hungUp);
    EXPECT_EQ(dir.Read("USERS"), node->UserFile());
    EXPECT_FALSE(std::filesystem::exists(dir.File("HNGWRK.ERR")));
}

}  // namespace
}  // namespace hw::e2e
