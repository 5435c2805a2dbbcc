// files_test — lookup by name, reading without blocking or without bound, and replacement
// that never leaves a half-written file, follows no planted link and replaces no device.
#include "kit/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

#include "kit/core/errors.h"
#include "tests/support/temp_dir.h"

// Fault injection for close(): this binary's own close() (found before the C library's)
// fails the next close of a descriptor on a file whose name holds the armed text, after
// closing it for real, as a file system that reports a late write error on close does.
namespace {
std::string gFailCloseOf;
}  // namespace

extern "C" int close(int fd) {
    bool fail = false;
    if (!gFailCloseOf.empty()) {
        char link[64], name[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = ::readlink(link, name, sizeof name - 1);
        if (n > 0 && std::string_view(name, static_cast<size_t>(n)).find(gFailCloseOf) !=
                         std::string_view::npos) {
            fail = true;
            gFailCloseOf.clear();
        }
    }
    int rc = static_cast<int>(::syscall(SYS_close, fd));
    if (fail) {
        errno = EIO;
        return -1;
    }
    return rc;
}

namespace hw {
namespace {

// Lets a read that would block on a FIFO go on after a bounded wait, so that a door that
// blocks fails the test instead of hanging it: every few seconds the FIFO is opened for
// writing and closed.
class FifoUnblocker {
public:
    explicit FifoUnblocker(std::string path)
        : thread_([this, path] {
              std::unique_lock lock(m_);
              while (!cv_.wait_for(lock, std::chrono::seconds(3), [this] { return done_; })) {
                  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) ::close(fd);
              }
          }) {}
    ~FifoUnblocker() {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_{false};
    std::thread thread_;
};

int ErrorNumberOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const RuntimeError& e) {
        return e.number;
    }
    return 0;
}

std::vector<std::string> Entries(const test::TempDir& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A process id that has ended: a child that exits at once, reaped.
pid_t EndedPid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

void SetAge(const std::string& path, int seconds) {
    timespec times[2] = {{std::time(nullptr) - seconds, 0}, {std::time(nullptr) - seconds, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(Files, FindsTheNameAsGivenThenIgnoringCase) {
    test::TempDir dir;
    dir.Write("door.sys", "x");
    EXPECT_EQ(FindFile(dir.File("door.sys")), dir.File("door.sys"));
    EXPECT_EQ(FindFile(dir.File("DOOR.SYS")), dir.File("door.sys"));
    EXPECT_EQ(FindFile(dir.File("DOOR.SY")), std::nullopt);
    EXPECT_EQ(ResolvePath(dir.File("NONE.SYS")), dir.File("NONE.SYS"));
    // Only the last component is matched loosely; the directory must be right.
    std::string upperDir = dir.path().parent_path().string() + "/HWTEST_NOPE/door.sys";
    EXPECT_EQ(FindFile(upperDir), std::nullopt);
}

TEST(Files, ReplaceKeepsPermissionsAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    std::string p = dir.Write("DOOR.SYS", "old contents\r\n");
    ::chmod(p.c_str(), 0640);
    ReplaceFile(p, "new\r\n", 30);
    EXPECT_EQ(dir.Read("DOOR.SYS"), "new\r\n");
    struct stat st {};
    ::stat(p.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(Files, ReplacingALinkedDropFileReplacesWhatItPointsTo) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.File("store"));
    dir.Write("store/DOOR.SYS", "old\r\n");
    std::filesystem::create_symlink(dir.File("store/DOOR.SYS"), dir.File("DOOR.SYS"));
    ReplaceFile(dir.File("DOOR.SYS"), "new\r\n", 31);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("DOOR.SYS")));
    EXPECT_EQ(dir.Read("store/DOOR.SYS"), "new\r\n");
}

TEST(Files, FailedReplaceLeavesTheOldFileWhole) {
    test::TempDir dir;
    std::string p = dir.Write("DOOR.SYS", "as the BBS wrote it");
    std::filesystem::create_directory(dir.File("sub"));
    // A directory in the way of the target: the rename fails, the temporary file goes.
    try {
        ReplaceFile(dir.File("sub"), "x", 30);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.location, 30);
        EXPECT_NE(e.number, 0);
    }
    EXPECT_EQ(dir.Read("DOOR.SYS"), "as the BBS wrote it");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("sub")));
    try {
        ReadWholeFile(dir.File("missing"), 7);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number, 53);
    }
}

TEST(Files, ATemporaryPlantedAtAGuessableNameIsNeitherFollowedNorUsed) {
    test::TempDir dir;
    dir.Write("DOOR.SYS", "old\r\n");
    dir.Write("victim", "keep me");
    std::string guess = dir.File("DOOR.SYS.hwtmp." + std::to_string(::getpid()));
    std::filesystem::create_symlink(dir.File("victim"), guess);
    ReplaceFile(dir.File("DOOR.SYS"), "new\r\n", 30);
    EXPECT_EQ(dir.Read("victim"), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("DOOR.SYS")));
    EXPECT_EQ(dir.Read("DOOR.SYS"), "new\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(guess));
    EXPECT_EQ(Entries(dir).size(), 3u);  // DOOR.SYS, victim and the planted link; no temporary
}

TEST(Files, ATargetThatIsNoRegularFileIsRefusedAndKept) {
    // A device behind the drop file's name is the real danger (a link to /dev/null); a FIFO
    // is a file that is not regular either, and safe to make in a test.
    struct Case {
        std::string_view name;
        bool throughLink;
    };
    for (const Case& c : {Case{"fifo as the drop file", false}, Case{"link to a fifo", true}}) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
        std::string target = dir.File("fifo");
        if (c.throughLink) {
            std::filesystem::create_symlink(target, dir.File("DOOR.SYS"));
            target = dir.File("DOOR.SYS");
        }
        EXPECT_EQ(ErrorNumberOf([&] { ReplaceFile(target, "new\r\n", 30); }), err::kPathFileAccess);
        struct stat st {};
        ASSERT_EQ(::lstat(dir.File("fifo").c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(Entries(dir).size(), c.throughLink ? 2u : 1u);
    }
}

TEST(Files, ReplaceKeepsTheOwnerAndGroupWhereItMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to someone else";
    test::TempDir dir;
    std::string p = dir.Write("DOOR.SYS", "old\r\n");
    ASSERT_EQ(::chown(p.c_str(), 4321, 8765), 0);
    ReplaceFile(p, "new\r\n", 30);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
}

TEST(Files, AFailedCloseOfTheTemporaryFailsTheReplacement) {
    test::TempDir dir;
    std::string p = dir.Write("DOOR.SYS", "as the BBS wrote it");
    gFailCloseOf = ".hwtmp.";
    EXPECT_EQ(ErrorNumberOf([&] { ReplaceFile(p, "new\r\n", 30); }), err::kDeviceIoError);
    gFailCloseOf.clear();
    EXPECT_EQ(dir.Read("DOOR.SYS"), "as the BBS wrote it");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"DOOR.SYS"});
}

TEST(Files, StaleTemporariesGoOnlyWhenTheirMakerHasEndedAndAMinuteHasPassed) {
    test::TempDir dir;
    dir.Write("DOOR.SYS", "x");
    const std::string ended = std::to_string(EndedPid());
    const std::string alive = std::to_string(::getpid());
    struct Case {
        std::string name;
        int ageSeconds;
        bool removed;
    };
    const Case kCases[] = {
        {"DOOR.SYS.hwtmp." + ended + ".Ab3xZ9", 120, true},
        {"DOOR.SYS.hwtmp." + ended, 120, true},  // as earlier versions named them
        {"DOOR.SYS.hwtmp." + ended + ".Qq1234", 5, false},    // may still be being written
        {"DOOR.SYS.hwtmp." + alive + ".Rr5678", 120, false},  // its maker still runs
        {"OTHER.SYS.hwtmp." + ended + ".Ss9012", 120, false},  // not this file's
        {"DOOR.SYS.hwtmp.x" + ended + ".Tt3456", 120, false},  // no process id
        {"DOOR.SYS.hwtmp.", 120, false},
    };
    for (const Case& c : kCases) SetAge(dir.Write(c.name, "partial"), c.ageSeconds);
    RemoveStaleTemporaries(dir.File("DOOR.SYS"));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!std::filesystem::exists(dir.File(c.name)), c.removed);
    }
    EXPECT_EQ(dir.Read("DOOR.SYS"), "x");
}

TEST(Files, ReadingRefusesWhatIsNoRegularFileWithoutBlocking) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("LHALL.DAT").c_str(), 0644), 0);
    {
        FifoUnblocker unblock(dir.File("LHALL.DAT"));
        EXPECT_EQ(ErrorNumberOf([&] { ReadWholeFile(dir.File("LHALL.DAT"), 8); }),
                  err::kPathFileAccess);
        EXPECT_EQ(ErrorNumberOf([&] { OpenRegularFile(dir.File("LHALL.DAT"), O_RDONLY, 8); }),
                  err::kPathFileAccess);
    }
    std::filesystem::create_directory(dir.File("dir"));
    EXPECT_EQ(ErrorNumberOf([&] { ReadWholeFile(dir.File("dir"), 8); }), err::kPathFileAccess);
}

TEST(Files, ABoundedReadOfALargerFileIsOutOfStringSpace) {
    test::TempDir dir;
    std::string p = dir.Write("LHALL.DAT", "");
    ASSERT_EQ(::truncate(p.c_str(), 1025), 0);
    EXPECT_EQ(ErrorNumberOf([&] { ReadBoundedFile(p, 1024, 8); }), err::kOutOfStringSpace);
    ASSERT_EQ(::truncate(p.c_str(), 1024), 0);
    EXPECT_EQ(ReadBoundedFile(p, 1024, 8), std::string(1024, '\0'));
}

TEST(Files, RemoveTreeTakesEverythingInItAndFollowsNoLink) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    // What the tree's links point to lies outside it and stays.
    fs::create_directories(dir.File("outside/kept"));
    dir.Write("outside/kept/FILE", "x");
    fs::create_directories(dir.File("tree/a/b"));
    dir.Write("tree/DOOR.SYS", "d");
    dir.Write("tree/a/b/deep", "e");
    fs::create_symlink(dir.File("outside/kept"), dir.File("tree/a/to-dir"));
    fs::create_symlink(dir.File("outside/kept/FILE"), dir.File("tree/to-file"));
    RemoveTree(dir.File("tree"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.File("tree"))));
    EXPECT_EQ(dir.Read("outside/kept/FILE"), "x");

    // A link named as the tree is removed, not what it points to; a file is removed; a name
    // that is not there is no error.
    fs::create_symlink(dir.File("outside"), dir.File("link"));
    RemoveTree(dir.File("link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.File("link"))));
    EXPECT_TRUE(fs::exists(dir.File("outside/kept/FILE")));
    RemoveTree(dir.File("outside/kept/FILE"));
    EXPECT_FALSE(fs::exists(dir.File("outside/kept/FILE")));
    RemoveTree(dir.File("none"));
}

}  // namespace
}  // namespace hw
