// shared_file_test — the shared data file's update under its lock: created when missing,
// the change applied, the lock let go on every way out, and a lock held too long trapped
// with the file named. Two real processes updating one file are the installed kit's test.
#include "kit/core/shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "kit/core/files.h"
#include "tests/support/door_rig.h"

namespace hw {
namespace {

// Whether another open of the lock file can take the lock now, i.e. nobody holds it.
bool LockFree(const std::string& lockPath) {
    const Fd fd(::open(lockPath.c_str(), O_RDWR | O_CLOEXEC));
    return fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

std::string Add(std::string_view current, int n) {
    return std::to_string((current.empty() ? 0 : std::stoi(std::string(current))) + n);
}

TEST(UpdateSharedFile, CreatesChangesAndLetsTheLockGo) {
    test::ConsoleDoor rig;
    const std::string path = rig.dir.File("SCORES.DAT");
    ASSERT_TRUE(rig.Run([&] {
        UpdateSharedFile(rig.door, path, [](std::string_view s) { return Add(s, 5); });
        UpdateSharedFile(rig.door, path, [](std::string_view s) { return Add(s, 2); });
    }));
    EXPECT_EQ(rig.dir.Read("SCORES.DAT"), "7");
    EXPECT_TRUE(LockFree(path + ".lock"));
    // A name in another letter case is the file already there, and so is its lock.
    ASSERT_TRUE(rig.Run([&] {
        UpdateSharedFile(rig.door, rig.dir.File("scores.dat"), [](std::string_view s) { return Add(s, 1); });
    }));
    EXPECT_EQ(rig.dir.Read("SCORES.DAT"), "8");
    EXPECT_FALSE(std::filesystem::exists(rig.dir.File("scores.dat.lock")));
}

TEST(UpdateSharedFile, AChangeThatThrowsKeepsTheFileAndLetsTheLockGo) {
    test::ConsoleDoor rig;
    const std::string path = rig.dir.Write("SCORES.DAT", "41");
    bool thrown = false;
    ASSERT_TRUE(rig.Run([&] {
        try {
            UpdateSharedFile(rig.door, path, [](std::string_view) -> std::string {
                throw std::runtime_error("the door's own fault");
            });
        } catch (const std::runtime_error&) {
            thrown = true;
        }
    }));
    EXPECT_TRUE(thrown);
    EXPECT_EQ(rig.dir.Read("SCORES.DAT"), "41");
    EXPECT_TRUE(LockFree(path + ".lock"));
}

TEST(UpdateSharedFile, ALockHeldPastTheBoundIsTrappedWithTheFileNamed) {
    struct Case {
        const char* name;
        int32_t lockSeconds;
    };
    for (const Case& c : {Case{"default 10 s", 10}, Case{"2 s", 2}}) {
        SCOPED_TRACE(c.name);
        test::ConsoleDoor rig;
        const std::string path = rig.dir.Write("SCORES.DAT", "41");
        // Another node's hold: an open file description of its own, as another process has.
        const Fd other(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0);
        const int64_t start = rig.clock.NowMs();
        bool changed = false;
        EXPECT_FALSE(rig.Run([&] {
            UpdateSharedFile(rig.door, path, [&](std::string_view) {
                changed = true;
                return std::string("42");
            }, {.lockSeconds = c.lockSeconds});
        }));
        EXPECT_FALSE(changed);
        EXPECT_GE(rig.clock.NowMs() - start, int64_t{c.lockSeconds} * 1000);
        EXPECT_EQ(rig.dir.Read("SCORES.DAT"), "41");
        EXPECT_EQ(rig.dir.Read("HNGWRK.ERR").rfind("Hingework: ERROR #  70  in Line 350 ", 0), 0u);
        const std::string second = path + ": another node held its lock (" + path + ".lock) for " +
                                   std::to_string(c.lockSeconds) + " s";
        EXPECT_TRUE(rig.console.NoticeSaid(second));
        EXPECT_TRUE(rig.ScreenShows("Permission denied  Aborting......."));
    }
}

}  // namespace
}  // namespace hw
