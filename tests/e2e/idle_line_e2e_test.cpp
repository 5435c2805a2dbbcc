// The real lhall idle at its prompt into the first line-refresh window (50-55 s without a
// key): a pty or a socket has nothing to refresh, so the door keeps watching its line and a
// key typed then echoes at once. Runs near a minute; the two doors wait side by side.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";
// The echo's bound: a door that closes its line for the refresh answers after up to 2 s.
constexpr auto kEchoBound = 50ms;

void WriteMenuFiles(const test::TempDir& dir) {
    dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n1\r\nJANE ROE\r\n");
    dir.Write("LHALL.DAT", "Date\r\ndate\r\n");
}

TEST(IdleLine, AKeyInTheRefreshWindowEchoesAtOnceOnAPtyAndASocket) {
    // A caller pty named by path (DOOR.SYS on COM1), and a socket inherited as descriptor 7
    // (DOOR32.SYS).
    test::TempDir ptyDir, socketDir;
    WriteDoorFiles(ptyDir.path(), DoorSysLines());
    WriteMenuFiles(ptyDir);
    WriteDoorFiles(socketDir.path(),
                   {"0", "7", "38400", "Some Host 1.0", "42", "Jane Roe", "Janie", "100", "47", "1",
                    "3"},
                   "DOOR32.SYS");
    WriteMenuFiles(socketDir);
    DoorOptions onSocket{{"DOOR.CFG"}, false, {}};
    onSocket.socketAs = 7;
    const Clock::time_point started = Clock::now();
    DoorRun pty(ptyDir.path(), {"DOOR.CFG"});
    DoorRun socket(socketDir.path(), onSocket);
    ASSERT_TRUE(pty.WaitForCaller(kPrompt)) << pty.caller().Text();
    ASSERT_TRUE(socket.WaitForCaller(kPrompt)) << socket.caller().Text();
    const Clock::time_point prompted = Clock::now();
    // Each door counts idle seconds from the whole second in which its prompt began: after
    // `started` less a second, before `prompted`. So from 50 s after `prompted` until 54 s
    // after `started` both doors are in the window 50-55, and the keys are spread over it.
    const Clock::time_point first = prompted + 50s + 200ms, last = started + 53s + 800ms;
    ASSERT_LT(first, last) << "the doors took too long to show their prompts";
    struct Door {
        const char* name;
        DoorRun& run;
    };
    const Door doors[] = {{"pty", pty}, {"socket", socket}};
    const std::string_view keys = "xyz";
    for (size_t i = 0; i < keys.size(); ++i) {
        const Clock::time_point at = first + (last - first) * static_cast<int>(i) / 2;
        // Both doors are read meanwhile, so that neither's output backs up.
        pty.WaitForOutside([&] { return Clock::now() >= at; }, 60s);
        socket.WaitFor([] { return true; }, 0ms);
        for (const Door& d : doors) {
            SCOPED_TRACE(d.name);
            ASSERT_FALSE(d.run.Exited());
            const size_t before = d.run.callerBytes().size();
            const char key = keys[i];
            const Clock::time_point typed = Clock::now();
            d.run.TypeCaller(std::string_view(&key, 1));
            ASSERT_TRUE(d.run.WaitFor(
                [&] { return d.run.callerBytes().find(key, before) != std::string::npos; }, 5s));
            const auto took = Clock::now() - typed;
            EXPECT_LT(took, kEchoBound)
                << "echo after "
                << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                << " ms, "
                << std::chrono::duration_cast<std::chrono::milliseconds>(typed - prompted).count()
                << " ms after the prompts";
        }
    }
    ASSERT_LT(Clock::now(), started + 54s) << "the keys came after the window";
    for (const Door& d : doors) {
        SCOPED_TRACE(d.name);
        d.run.TypeCaller("\b\b\bQ\r");
        EXPECT_EQ(d.run.WaitExit(), 0);
    }
}

}  // namespace
}  // namespace hw::e2e
