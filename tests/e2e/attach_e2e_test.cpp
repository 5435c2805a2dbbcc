// The sysop attaching from another terminal to a door whose console is headless (the
// caller on its standard input/output, /FD): the real lhall on both ends, each on its own
// pty, the node's socket in a run directory of the test's own.
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";
constexpr std::string_view kF5 = "\x1b[15~";
constexpr std::string_view kF8 = "\x1b[19~";
constexpr std::string_view kF10 = "\x1b[21~";
constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kDetach = "\x01" "d";

class Attach : public ::testing::Test {
protected:
    void SetUp() override {
        WriteDoorFiles(dir.path(), DoorSysLines());
        dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n0\r\n");
        dir.Write("LHALL.DAT", "Date\r\ndate\r\n");
        run = dir.path() / "run";
    }

    // The caller's door at its menu, headless: its standard input/output is the caller.
    void StartDoor() {
        door.emplace(dir.path(), DoorOptions{{"DOOR.CFG", "/FD"}, false, Env()});
        ASSERT_TRUE(door->WaitForLocal(kPrompt)) << door->local().Text();
        ASSERT_TRUE(door->WaitFor([&] { return std::filesystem::exists(run / "node1.sock"); }));
    }

    std::unique_ptr<DoorRun> Sysop(std::vector<std::string> args, std::vector<std::string> runAs = {}) {
        DoorOptions options{std::move(args), false, Env()};
        options.runAs = std::move(runAs);
        return std::make_unique<DoorRun>(dir.path(), options);
    }

    std::map<std::string, std::string> Env() const { return {{"HNGWRK_RUN", run.string()}}; }
    Screen& Caller() { return door->local(); }
    std::vector<std::string> DropLines() { return FileLines(dir.File("DOOR.SYS")); }

    test::TempDir dir;
    std::filesystem::path run;
    std::optional<DoorRun> door;
};

TEST_F(Attach, SysopsWatchTheMenuAndStatusLinesTypeAndDetachWhileTheDoorGoesOn) {
    StartDoor();
    struct stat st {};
    ASSERT_EQ(::lstat(run.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat((run / "node1.sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto sysop = Sysop({"--attach", "1"});
    ASSERT_TRUE(sysop->WaitForLocal(kPrompt)) << sysop->local().Text();
    // The node's whole screen with its status lines; the caller never gets those.
    EXPECT_EQ(sysop->local().Row(1), " 1 Date");
    ASSERT_TRUE(sysop->WaitForLocal("Jane Roe")) << sysop->local().Text();  // the frame's last rows
    EXPECT_GE(sysop->local().FindRow("Jane Roe"), 24) << sysop->local().Text();
    EXPECT_EQ(Caller().FindRow("Jane Roe"), 0) << Caller().Text();

    // A second sysop watches too (--attach with no number: the only node).
    auto second = Sysop({"--attach"});
    ASSERT_TRUE(second->WaitForLocal(kPrompt)) << second->local().Text();

    // What the caller types reaches the watchers as cells: a title-setting sequence the
    // caller sends is shown, if at all, as the door's own echo, never passed through.
    door->TypeLocal("\x1b]2;owned\x07q");
    for (DoorRun* s : {sysop.get(), second.get()}) {
        ASSERT_TRUE(s->WaitFor([&] {
            const int row = s->local().FindRow(kPrompt);
            return row != 0 && s->local().Row(row).ends_with("q");
        })) << s->local().Text();
        EXPECT_EQ(s->localBytes().find("\x1b]2;"), std::string::npos);
    }

    // The shell is refused on the attaching terminal; the caller sees nothing of it.
    const std::string callerBefore = door->localBytes();
    sysop->TypeLocal(kF5);
    ASSERT_TRUE(sysop->WaitForLocal("not available on an attached console")) << sysop->local().Text();
    // The second watcher's key acts: the help line (Home) shows on every watcher.
    second->TypeLocal("\x01h");
    ASSERT_TRUE(sysop->WaitForLocal("F10=Chat")) << sysop->local().Text();
    EXPECT_EQ(door->localBytes(), callerBefore) << "nothing reached the caller's line";

    sysop->TypeLocal(kDetach);
    EXPECT_EQ(sysop->WaitExit(), 0);
    EXPECT_TRUE(sysop->local().Contains("Detached from node 1; the door goes on.")) << sysop->local().Text();
    EXPECT_FALSE(door->Exited());
    second->TypeLocal(kDetach);
    EXPECT_EQ(second->WaitExit(), 0);

    // The door went on: the caller's answer ("]2;ownedq", no choice) completes, then Q.
    door->TypeLocal("\r");
    ASSERT_TRUE(door->WaitFor([&] { return Caller().Row(3).ends_with(kPrompt); })) << Caller().Text();
    door->TypeLocal("Q\r");
    EXPECT_EQ(door->WaitExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(run / "node1.sock")) << "the door removes its socket";
}

struct KeyForm {
    const char* name;
    std::string_view keys;
};

class AttachChat : public Attach, public ::testing::WithParamInterface<KeyForm> {};

TEST_P(AttachChat, BothSidesTypeAndSeeEachOther) {
    StartDoor();
    auto sysop = Sysop({"--attach", "1"});
    ASSERT_TRUE(sysop->WaitForLocal(kPrompt)) << sysop->local().Text();

    sysop->TypeLocal(GetParam().keys);
    ASSERT_TRUE(door->WaitForLocal("Sysop CHAT active at ")) << Caller().Text();
    ASSERT_TRUE(sysop->WaitForLocal("Sysop CHAT active at ")) << sysop->local().Text();
    sysop->TypeLocal("Hello from the sysop\r");
    ASSERT_TRUE(door->WaitFor([&] { return Caller().Row(3) == "Hello from the sysop"; })) << Caller().Text();
    door->TypeLocal("Hi sysop\r");
    ASSERT_TRUE(sysop->WaitFor([&] { return sysop->local().Row(4) == "Hi sysop"; }))
        << sysop->local().Text();

    sysop->TypeLocal("\x1b");
    ASSERT_TRUE(door->WaitForLocal("Sysop CHAT ended at ")) << Caller().Text();
    sysop->TypeLocal("\r");  // the pause after the chat
    ASSERT_TRUE(door->WaitFor([&] { return Caller().Row(1) == " 1 Date"; })) << Caller().Text();
    door->TypeLocal("Q\r");
    EXPECT_EQ(door->WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, AttachChat,
                         ::testing::Values(KeyForm{"F10", kF10}, KeyForm{"CtrlA0", "\x01" "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The minutes left a screen shows: the number before the clock at the end of the second
// status line, or in the Left column of a --list row; -1 when the row holds none.
int MinutesShown(const std::string& row, const char* pattern) {
    std::smatch m;
    return std::regex_search(row, m, std::regex(pattern)) ? std::stoi(m[1]) : -1;
}
constexpr const char* kStatusMinutes = R"(\s(\d+) \d\d:\d\d$)";
constexpr const char* kListedMinutes = R"(\s(\d+)m\s+\d+:\d\d$)";

TEST_F(Attach, UpGivesFiveMinutesWrittenBackAtTheEndAndListedAsTheStatusLineShowsThem) {
    StartDoor();
    auto sysop = Sysop({"--attach", "1"});
    ASSERT_TRUE(sysop->WaitForLocal(kPrompt)) << sysop->local().Text();
    // The minutes left are at the end of the second status line (the frame's last row, which
    // may come in a read of its own after the prompt).
    ASSERT_TRUE(sysop->WaitFor([&] { return sysop->local().Row(25).size() > 5; })) << sysop->local().Text();
    const std::string before = sysop->local().Row(25);
    ASSERT_EQ(MinutesShown(before, kStatusMinutes), 47) << before;
    sysop->TypeLocal(kUp);
    ASSERT_TRUE(sysop->WaitFor([&] { return sysop->local().Row(25).find(" 52 ") != std::string::npos; }))
        << sysop->local().Text();

    // --list tells the minutes left as the status line shows them, not the drop file's 47
    // (a minute may turn between the two looks).
    auto list = Sysop({"--list"});
    EXPECT_EQ(list->WaitExit(), 0);
    const std::string listed = list->local().Row(list->local().FindRow("Jane Roe"));
    ASSERT_TRUE(sysop->WaitFor([&] { return MinutesShown(sysop->local().Row(25), kStatusMinutes) > 0; }));
    const int shown = MinutesShown(sysop->local().Row(25), kStatusMinutes);
    EXPECT_LE(std::abs(MinutesShown(listed, kListedMinutes) - shown), 1)
        << listed << "\n" << sysop->local().Row(25);
    EXPECT_GE(shown, 51) << sysop->local().Row(25);
    door->TypeLocal("Q\r");
    EXPECT_EQ(door->WaitExit(), 0);
    const std::vector<std::string> after = DropLines();
    ASSERT_EQ(after.size(), 52u);
    EXPECT_TRUE(after[18] == "52" || after[18] == "51") << after[18];  // 47 minutes and 5 more
}

TEST_F(Attach, F8EndsTheCallWithTheDropFileWrittenBack) {
    StartDoor();
    auto sysop = Sysop({"--attach", "1"});
    ASSERT_TRUE(sysop->WaitForLocal(kPrompt)) << sysop->local().Text();
    sysop->TypeLocal(kF8);
    ASSERT_EQ(door->WaitExit(), 0);
    EXPECT_NE(Caller().FindRow("Thank you for using Lanternhall"), 0) << Caller().Text();
    const std::vector<std::string> after = DropLines();
    ASSERT_EQ(after.size(), 52u);
    EXPECT_TRUE(after[18] == "47" || after[18] == "46") << after[18];
    EXPECT_EQ(after[16], "01-05-95");  // the BBS's "01/05/95", rewritten
    // The watcher saw the closing lines, then hears the door has ended.
    EXPECT_EQ(sysop->WaitExit(), 0);
    EXPECT_TRUE(sysop->local().Contains("Thank you for using Lanternhall")) << sysop->local().Text();
    EXPECT_TRUE(sysop->local().Contains("Node 1 has ended.")) << sysop->local().Text();
}

// A kit door the menu runs for the same node owns the node's socket while it runs, and the
// menu takes it back when it ends: the attached sysop follows the caller into the inner door
// and back out to the menu. The inner door is lhall itself, on a menu of its own.
TEST_F(Attach, TheInnerDoorOwnsTheNodeWhileItRunsAndTheMenuTakesItBack) {
    std::filesystem::create_directory(dir.path() / "inner");
    dir.Write("inner/LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n0\r\n");
    dir.Write("inner/LHALL.DAT", "Inner menu entry\r\ndate\r\n");
    std::filesystem::copy_file(dir.File("DOOR.SYS"), dir.path() / "inner" / "DOOR.SYS");
    std::filesystem::copy_file(dir.File("DOOR.CFG"), dir.path() / "inner" / "DOOR.CFG");
    dir.Write("LHALL.DAT", "Outer menu entry\r\ncd inner && exec '" HW_LHALL_PATH "' DOOR.CFG /FD\r\n");
    StartDoor();
    auto sysop = Sysop({"--attach", "1"});
    ASSERT_TRUE(sysop->WaitForLocal("Outer menu entry")) << sysop->local().Text();

    door->TypeLocal("1\r");  // the caller picks the inner door
    ASSERT_TRUE(sysop->WaitForLocal("Inner menu entry")) << sysop->local().Text();
    EXPECT_TRUE(door->WaitForLocal("Inner menu entry")) << Caller().Text();

    door->TypeLocal("Q\r");  // the inner door ends; the menu draws itself again
    ASSERT_TRUE(sysop->WaitFor([&] {
        return sysop->local().Contains("Outer menu entry") && !sysop->local().Contains("Inner menu entry");
    })) << sysop->local().Text();
    EXPECT_FALSE(sysop->Exited()) << "the watcher stays with the node";

    door->TypeLocal("Q\r");
    EXPECT_EQ(door->WaitExit(), 0);
    EXPECT_EQ(sysop->WaitExit(), 0);
}

TEST_F(Attach, ListShowsTheRunningNodesAndRemovesStaleSockets) {
    StartDoor();
    // A socket nobody listens on any more, as a killed door leaves it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = (run / "node7.sock").string();
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(stale);

    auto list = Sysop({"--list"});
    EXPECT_EQ(list->WaitExit(), 0);
    const int row = list->local().FindRow("Jane Roe");
    ASSERT_NE(row, 0) << list->local().Text();
    EXPECT_TRUE(list->local().Row(row).starts_with("    1  Jane Roe")) << list->local().Row(row);
    EXPECT_NE(list->local().Row(row).find("Lanternhall"), std::string::npos);
    EXPECT_FALSE(list->local().Contains("    7")) << list->local().Text();
    EXPECT_FALSE(std::filesystem::exists(run / "node7.sock"));

    door->TypeLocal("Q\r");
    EXPECT_EQ(door->WaitExit(), 0);
    auto none = Sysop({"--attach"});
    EXPECT_EQ(none->WaitExit(), 1);
    EXPECT_TRUE(none->local().Contains("No node is running.")) << none->local().Text();
}

// Connections that never say hello: eight of them hold no watcher's place, so a sysop's
// --attach gets in beside them; a further silent one closes the oldest, and each is closed
// once it has been silent for 2 s.
TEST_F(Attach, SilentConnectionsLockNoSysopOut) {
    StartDoor();
    auto connect = [&] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = (run / "node1.sock").string();
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    };
    // Closed by the door: end of file (or a reset) where a live connection would block.
    auto closedByDoor = [](int fd) {
        char b;
        const ssize_t n = ::recv(fd, &b, 1, MSG_DONTWAIT | MSG_PEEK);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    };
    std::vector<int> silent;
    for (int k = 0; k < 9; ++k) silent.push_back(connect());
    // The ninth closes the first, once the door has seen them all.
    ASSERT_TRUE(door->WaitForOutside([&] { return closedByDoor(silent[0]); })) << "the oldest silent one stays";
    const auto since = std::chrono::steady_clock::now();
    auto sysop = Sysop({"--attach", "1"});
    ASSERT_TRUE(sysop->WaitForLocal(kPrompt)) << sysop->local().Text();

    ASSERT_TRUE(door->WaitForOutside([&] {
        for (size_t k = 1; k < silent.size(); ++k)
            if (!closedByDoor(silent[k])) return false;
        return true;
    })) << "silent connections are kept past 2 s";

    EXPECT_GE(std::chrono::steady_clock::now() - since, 1s) << "closed before their 2 s";
    for (int fd : silent) ::close(fd);
    sysop->TypeLocal(kDetach);
    EXPECT_EQ(sysop->WaitExit(), 0);
    door->TypeLocal("Q\r");
    EXPECT_EQ(door->WaitExit(), 0);
}

// A second door started on a node whose socket another door still listens on leaves that
// socket alone and publishes beside it as node1-<pid>.sock: --list shows both, --attach 1
// asks which and --attach 1 PID attaches to the one chosen (the sysop's keys reach it); the
// first ends and the second's socket stays, then goes with its door. A door whose run
// directory is a planted link runs unpublished and says why in its log.
TEST_F(Attach, TwoDoorsOnOneNodeAreBothListedAndTheSysopChoosesWhich) {
    StartDoor();
    test::TempDir second;
    WriteDoorFiles(second.path(), DoorSysLines());
    second.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n0\r\n");
    second.Write("LHALL.DAT", "Date\r\ndate\r\n");
    DoorRun other(second.path(), DoorOptions{{"DOOR.CFG", "/FD"}, false, Env()});
    ASSERT_TRUE(other.WaitForLocal(kPrompt)) << other.local().Text();
    const std::string secondName = "node1-" + std::to_string(other.pid()) + ".sock";
    ASSERT_TRUE(other.WaitFor([&] { return std::filesystem::exists(run / secondName); }));
    struct stat st {};
    ASSERT_EQ(::lstat((run / secondName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(std::filesystem::exists(run / "node1.sock")) << "the first door's socket stays";
    EXPECT_FALSE(std::filesystem::exists(second.File("HNGWRK.ERR"))) << "it is published";

    auto list = Sysop({"--list"});
    ASSERT_EQ(list->WaitExit(), 0);
    const std::regex node1Line(R"(^\s+1  Jane Roe .*  (\d+)$)");
    std::vector<std::string> pids;
    for (int row = 1; row <= 25; ++row) {
        std::smatch m;
        const std::string text = list->local().Row(row);
        if (std::regex_match(text, m, node1Line)) pids.push_back(m[1]);
    }
    EXPECT_EQ(pids, (std::vector<std::string>{std::to_string(door->pid()), std::to_string(other.pid())}))
        << list->local().Text();

    auto ask = Sysop({"--attach", "1"});
    EXPECT_EQ(ask->WaitExit(), 1);
    EXPECT_TRUE(ask->local().Contains("Node 1 runs two doors: lhall --attach 1 PID")) << ask->local().Text();

    auto sysop = Sysop({"--attach", "1", std::to_string(other.pid())});
    ASSERT_TRUE(sysop->WaitForLocal(kPrompt)) << sysop->local().Text();
    door->TypeLocal("Q\r");
    ASSERT_EQ(door->WaitExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(run / "node1.sock")) << "the first door removes its own";
    EXPECT_TRUE(std::filesystem::exists(run / secondName)) << "and only its own";
    EXPECT_FALSE(sysop->Exited());
    // The sysop's keys reach the door chosen: its caller's menu ends.
    sysop->TypeLocal("Q\r");
    ASSERT_EQ(other.WaitExit(), 0);
    ASSERT_EQ(sysop->WaitExit(), 0);
    EXPECT_TRUE(sysop->local().Contains("Node 1 has ended.")) << sysop->local().Text();
    EXPECT_FALSE(std::filesystem::exists(run / secondName));

    // A run directory that is a link planted in its place.
    std::filesystem::create_directory(dir.path() / "elsewhere");
    std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "planted");
    // With a caller's line of its own, so the door has a screen of its own for the sysop.
    DoorRun planted(second.path(), DoorOptions{{"DOOR.CFG"}, true,
                                               {{"HNGWRK_RUN", (dir.path() / "planted").string()}}});
    ASSERT_TRUE(planted.WaitForLocal(kPrompt)) << planted.local().Text();
    // The sysop at the door sees why on the status row (until the status lines' refresh).
    ASSERT_TRUE(planted.WaitForLocal("console is not published")) << planted.local().Text();
    EXPECT_EQ(planted.local().Row(25).rfind("Hingework: node 1's console is not published: ", 0), 0u)
        << planted.local().Row(25);
    planted.TypeLocal("Q\r");
    ASSERT_EQ(planted.WaitExit(), 0);
    const std::vector<std::string> why = FileLines(second.File("HNGWRK.ERR"));
    ASSERT_EQ(why.size(), 1u);
    EXPECT_EQ(why[0].rfind("Hingework: node 1's console is not published: ", 0), 0u) << why[0];
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "elsewhere"));
}

// Root's --list and --attach find every user's doors in their own run directories: two doors
// on node 1, root's and another user's, are both listed with their owners, --attach 1 asks
// which, and --attach 1 OWNER attaches to that user's.
TEST_F(Attach, RootFindsEveryUsersDoorsAndAsksWhichWhenTwoShareANode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a door as another user";
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/setpriv";
    const passwd* nobody = ::getpwuid(65534);
    if (!nobody) GTEST_SKIP() << "needs a user 65534";
    const std::string theirs = nobody->pw_name;
    // Root's own door, in its own runtime directory.
    const std::map<std::string, std::string> rootEnv{{"XDG_RUNTIME_DIR", dir.path().string()}};
    door.emplace(dir.path(), DoorOptions{{"DOOR.CFG", "/FD"}, false, rootEnv});
    ASSERT_TRUE(door->WaitForLocal(kPrompt)) << door->local().Text();
    // The other user's, in a directory it may write, with the run directory it makes itself.
    test::TempDir other;
    WriteDoorFiles(other.path(), DoorSysLines());
    other.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n0\r\n");
    other.Write("LHALL.DAT", "Date\r\ndate\r\n");
    std::filesystem::permissions(other.path(), std::filesystem::perms::all);
    for (const char* f : {"DOOR.CFG", "DOOR.SYS", "LHALL.CFG", "LHALL.DAT"})
        std::filesystem::permissions(other.File(f), std::filesystem::perms::owner_read |
                                     std::filesystem::perms::owner_write | std::filesystem::perms::group_read |
                                     std::filesystem::perms::group_write | std::filesystem::perms::others_read |
                                     std::filesystem::perms::others_write);
    DoorOptions asNobody{{"DOOR.CFG", "/FD"}, false, {{"XDG_RUNTIME_DIR", ""}}};
    asNobody.runAs = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    DoorRun theirDoor(other.path(), asNobody);
    ASSERT_TRUE(theirDoor.WaitForLocal(kPrompt)) << theirDoor.local().Text();
    ASSERT_TRUE(theirDoor.WaitFor([] { return std::filesystem::exists("/tmp/hingework-65534/node1.sock"); }));

    const auto rowOf = [](Screen& s, const std::string& owner) {
        for (int row = 1; row <= 25; ++row)
            if (s.Row(row).starts_with("    1  Jane Roe") && s.Row(row).ends_with("  " + owner)) return row;
        return 0;
    };
    auto list = std::make_unique<DoorRun>(dir.path(), DoorOptions{{"--list"}, false, rootEnv});
    EXPECT_EQ(list->WaitExit(), 0);
    EXPECT_NE(rowOf(list->local(), "root"), 0) << list->local().Text();
    EXPECT_NE(rowOf(list->local(), theirs), 0) << list->local().Text();

    auto ask = std::make_unique<DoorRun>(dir.path(), DoorOptions{{"--attach", "1"}, false, rootEnv});
    EXPECT_EQ(ask->WaitExit(), 1);
    EXPECT_TRUE(ask->local().Contains("Node 1 runs for several users")) << ask->local().Text();

    auto sysop = std::make_unique<DoorRun>(dir.path(), DoorOptions{{"--attach", "1", theirs}, false, rootEnv});
    ASSERT_TRUE(sysop->WaitForLocal(kPrompt)) << sysop->local().Text();
    ASSERT_TRUE(sysop->WaitForLocal("Jane Roe")) << sysop->local().Text();  // its status lines
    sysop->TypeLocal("\x01h");  // the other user's door acts on the key: its help line
    ASSERT_TRUE(sysop->WaitForLocal("F10=Chat")) << sysop->local().Text();
    sysop->TypeLocal(kDetach);
    EXPECT_EQ(sysop->WaitExit(), 0);
    theirDoor.TypeLocal("Q\r");
    EXPECT_EQ(theirDoor.WaitExit(), 0);
    door->TypeLocal("Q\r");
    EXPECT_EQ(door->WaitExit(), 0);
}

TEST_F(Attach, APeerOfAnotherUserIsRefusedByItsCredentials) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the client as another user";
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs /usr/bin/setpriv";
    StartDoor();
    // The modes are opened to everyone first, so only the credential check can refuse.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(run.c_str(), 0777), 0);
    ASSERT_EQ(::chmod((run / "node1.sock").c_str(), 0666), 0);

    auto other = Sysop({"--attach", "1"},
                       {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    EXPECT_EQ(other->WaitExit(), 1);
    EXPECT_TRUE(other->local().Contains("Refused: user 65534 is neither this door's user (0) nor root."))
        << other->local().Text();
    EXPECT_FALSE(other->local().Contains(kPrompt)) << "no frame before the check";

    door->TypeLocal("Q\r");
    EXPECT_EQ(door->WaitExit(), 0);
}

}  // namespace
}  // namespace hw::e2e
