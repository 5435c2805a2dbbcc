// The door server over rlogin, as remote boards meet it: the real lhall started per
// connection by the system's socket service, and the tests' rlogin client on loopback.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/e2e/rlogin_client.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

using test::TempDir;

// The first line is the node range, and each line after it is a board: its code, its secret, two
// numbers and the order of its handshake fields. FB takes its secret in the server user field
// ("rfc"), GS in the client user field ("secret-first"). FB's 60 comes back as mins=60 in the
// child's line, and 100-119 gives the twenty nodes that the mass hang-up test fills.
constexpr std::string_view kServerFile =
    "100-119\r\n"
    "FB,s3cret-fb,60,50,rfc\r\n"
    "GS,gs-key,30,20,secret-first\r\n";

// A door as a host runs one: it finds its DOOR32.SYS in LHALL_DOOR_ARGS, says what the
// files written for it hold on the socket that file names, echoes one key, and writes its
// DOOR.SYS back with 7 minutes left.
// Run by bash: the handle may be above 9 (socat leaves descriptors of its own open), which
// dash's redirections do not take.
constexpr std::string_view kChildDoor = R"sh(#!/bin/bash
line() { sed -n "$1p" "$2" | tr -d '\r'; }
d32="$LHALL_DOOR_ARGS"
dir=$(dirname "$d32")
fd=$(line 2 "$d32")
printf 'CHILD %s fd=%s mins=%s mode=%s pw=[%s] drp=%s,%s\r\n' "$(line 6 "$d32")" "$fd" \
  "$(line 9 "$d32")" "$(stat -c %a "$dir")" "$(line 14 "$dir/DOOR.SYS")" \
  "$(line 2 "$BBSDEV_DRP")" "$(line 3 "$BBSDEV_DRP")" >&$fd
key=$(dd bs=1 count=1 <&$fd 2>/dev/null)
printf 'GOT %s\r\n' "$key" >&$fd
sed '19s/.*/7\r/' "$dir/DOOR.SYS" > "$dir/DOOR.NEW" && mv "$dir/DOOR.NEW" "$dir/DOOR.SYS"
)sh";

// The server's files in dir; its path.
std::filesystem::path WriteServerFiles(const TempDir& dir, std::string_view serverFile) {
    dir.Write("LHALL.SRV", serverFile);
    dir.Write("LHALL.CFG", "a\r\nb\r\nc\r\nd\r\n0\r\n");
    // Each entry is a title line and a command line, and its position is the number a caller
    // types: 1 child, 2 long, 3 sample. In the long door, exec turns the shell into sleep after
    // READY is printed, so the hang-up test can find a process by that name.
    dir.Write("LHALL.DAT",
              "Child door\r\nbash child.sh\r\n"
              "Long door\r\nprintf 'READY\\r\\n'; exec sleep 300\r\n"
              "Sample door\r\nsh sampledoor/run.sh $LHALL_DOOR_ARGS\r\n");
    dir.Write("child.sh", kChildDoor);
    const std::filesystem::path examples = HW_EXAMPLES_DIR;
    // The directory has to exist first, because copy_file does not create the parent of its
    // target.
    std::filesystem::create_directory(dir.path() / "sampledoor");
    for (const char* name : {"run.sh", "SAMPLE.TXT", "SAMPLE.ANS", "SAMPLE.BUL", "SAMPLE.TOP"})
        std::filesystem::copy_file(examples / "sampledoor" / name, dir.path() / "sampledoor" / name);
    return dir.path();
}

// A door server in a directory of its own, behind the socket service, its run directory
// (node locks, node sockets, the children's drop files) in dir/run.
struct Server {
    explicit Server(std::string_view serverFile = kServerFile)
        : service(WriteServerFiles(dir, serverFile),
                  {{"HNGWRK_RUN", dir.File("run")}, {"HW_BIN_DIR", HW_SAMPLEDOOR_DIR}}) {}
    // Must stay declared above service. Members are initialised in declaration order, so dir
    // exists when service's initialiser writes the files into it, and they are destroyed in
    // reverse, so the service is ended before its directory object goes.
    TempDir dir;
    RloginService service;
};

// True when the process has ended (gone, or a zombie nobody has reaped yet).
bool Gone(pid_t pid) {
    // A process that has been reaped has no stat file, so the read fails and counts as gone.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    // The command name stands in parentheses and may itself hold spaces or a ')', so the last ')'
    // is the one that ends it. The state letter is two characters on: in "42 (a) b) Z" the last
    // ')' is at 8 and the Z at 10.
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// Appends every process below pid, each parent ahead of its own children, and leaves pid itself
// out. It neither clears out nor removes duplicates, so a caller that polls must clear the vector
// between walks.
void Descendants(pid_t pid, std::vector<pid_t>& out) {
    for (pid_t child : ChildrenOf(pid)) {
        out.push_back(child);
        Descendants(child, out);
    }
}

// Whether the node's lock is free: taken and given back at once when it is.
bool NodeFree(const TempDir& dir, int node) {
    // Opened without O_CREAT, so asking about a node that was never used does not leave a lock
    // file behind; the failed open then counts as free.
    const int fd = ::open(dir.File("run/node" + std::to_string(node) + ".lock").c_str(),
                          O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    // LOCK_NB makes a held lock fail at once instead of blocking the test. A lock taken here goes
    // with the descriptor when it is closed.
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Calls done() before looking at the clock, so a condition that already holds succeeds whatever
// the limit, and the condition is tried once more after the last pause. done() may run many times
// and must be repeatable.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        ::poll(nullptr, 0, 5);  // processes ending elsewhere: nothing to wait on here
    }
    return true;
}

// The menu drawn again after an entry: the screen cleared of the child's lines.
bool MenuBack(RloginClient& caller) {
    // Both halves are needed after the child door: the prompt alone could be matched before the
    // old screen is cleared. An entry that prints no CHILD line is judged by the prompt alone.
    return caller.WaitFor([&] {
        return !caller.screen().Contains("CHILD") && caller.screen().Contains("WHICH?(Q to quit)");
    });
}

TEST(DoorServer, BoardWithItsSecretSeesTheMenuWithItsCallersName) {
    Server server;
    struct Case {
        std::string_view name, clientUser, serverUser, shown;
    };
    // The first two cases put the secret in opposite fields, as each board's line in kServerFile
    // asks, and the name is taken from the other field. The third has ^ and @ in the name, which
    // must reach the screen as plain characters.
    const Case kCases[] = {
        {"rfc order", "Jane Roe", "s3cret-fb", "Caller: Jane Roe [FB]"},
        {"secret first", "gs-key", "Sam Smith", "Caller: Sam Smith [GS]"},
        {"codes shown as they are", "Al^Bob@x Doe", "s3cret-fb", "Caller: Al^Bob@x Doe [FB]"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RloginClient caller(server.service.port());
        caller.Handshake(c.clientUser, c.serverUser, "ansi-bbs/38400");
        ASSERT_TRUE(caller.WaitForText("WHICH?(Q to quit)")) << caller.screen().Text();
        EXPECT_EQ(caller.bytes()[0], '\0');
        EXPECT_EQ(caller.screen().Row(1), " 1 Child door");
        EXPECT_TRUE(caller.screen().Contains(c.shown)) << caller.screen().Text();
        EXPECT_EQ(caller.bytes().find("Hingework"), std::string::npos);  // no telnet, no probe
        // Each caller leaves before the next one connects, which is why the log check below
        // expects the third caller on node 100 again.
        caller.Send("Q\r");
        EXPECT_TRUE(caller.WaitForClose());
    }
    const std::string log = server.service.Log();
    EXPECT_NE(log.find("(board FB): Al^Bob@x Doe on node 100"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret-fb"), std::string::npos) << log;
    EXPECT_EQ(log.find("gs-key"), std::string::npos) << log;
}

TEST(DoorServer, TheNodeIsListedAndAttachedAsAnyDoorsIs) {
    Server server;
    RloginClient caller(server.service.port());
    caller.Handshake("Jane Roe", "s3cret-fb", "ansi/38400");
    ASSERT_TRUE(caller.WaitForText("WHICH?(Q to quit)")) << caller.screen().Text();
    // The same run directory as the service's, since that is where the node locks and sockets are;
    // the two lhall processes started below find the caller's node through it.
    const std::map<std::string, std::string> env{{"HNGWRK_RUN", server.dir.File("run")}};
    DoorRun list(server.dir.path(), DoorOptions{{"--list"}, false, env});
    ASSERT_EQ(list.WaitExit(), 0);
    ASSERT_TRUE(list.local().Contains("Jane Roe [FB]")) << list.local().Text();
    // Looks for the number in the caller's own row, so a 100 elsewhere in the list does not pass.
    EXPECT_NE(list.local().Row(list.local().FindRow("Jane Roe [FB]")).find("100"), std::string::npos)
        << list.local().Text();
    // The sysop looks in on node 100 and sees the caller's menu and name.
    DoorRun sysop(server.dir.path(), DoorOptions{{"--attach", "100"}, false, env});
    ASSERT_TRUE(sysop.WaitForLocal("Caller: Jane Roe [FB]")) << sysop.local().Text();
    EXPECT_TRUE(sysop.local().Contains("WHICH?(Q to quit)"));
    caller.Send("Q\r");
    EXPECT_TRUE(caller.WaitForClose());
}

TEST(DoorServer, RefusedConnectionsSeeNothingOfTheMenu) {
    Server server;
    struct Case {
        std::string_view name;
        // Owns its bytes: fields() returns a temporary, which a string_view would outlive. The
        // length also has to be kept, because the data holds NULs.
        std::string send;
        std::string_view callerReads;  // "" when the connection closes without a byte
        std::string_view logSays;
    };
    // The handshake's bytes: fields each ended by a NUL, after a NUL.
    const auto fields = [](std::initializer_list<std::string> f) {
        // Built by count because a plain "\0" literal would be read as an empty C string. For
        // example, fields({"Jane"}) gives six bytes: NUL, the four letters, NUL.
        std::string out(1, '\0');
        for (const std::string& s : f) out += s + '\0';
        return out;
    };
    // Each case breaks one thing. "gs-key" is a real secret but sits in the server user field,
    // where GS does not send it; 257 characters is one over the limit; substr(1) drops only the
    // leading NUL; and "s3cr" is never ended by a NUL, so the server has to time out.
    const Case kCases[] = {
        {"wrong secret", fields({"Jane Roe", "wrong", "ansi/38400"}), "Unknown board.",
         "refused: no board has the secret it sent"},
        {"a secret in the other order's place", fields({"Jane Roe", "gs-key", "ansi/9600"}),
         "Unknown board.", "refused: no board has the secret it sent"},
        {"oversized field", fields({std::string(257, 'x'), "s3cret-fb", "ansi/1"}), "",
         "closed: handshake a field over 256 bytes"},
        {"no NUL first", fields({"Jane", "s3cret-fb", "ansi/1"}).substr(1), "",
         "closed: handshake no NUL at its start"},
        {"slow handshake", fields({"Jane Roe"}) + "s3cr", "",
         "closed: handshake not complete within 5 s"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RloginClient caller(server.service.port());
        caller.Send(c.send);
        // Longer than the 5 s the server allows a handshake, so the slow case is closed by the
        // server and not by this wait.
        EXPECT_TRUE(caller.WaitForClose(std::chrono::seconds(20)));
        EXPECT_EQ(caller.bytes().find("WHICH?"), std::string::npos);
        if (c.callerReads.empty()) {
            // Compares everything received, so even the NUL reply must not have been sent. The
            // unknown-board cases do get that NUL before their message.
            EXPECT_EQ(caller.bytes(), "");
        } else {
            EXPECT_EQ(caller.bytes(), std::string(1, '\0') + std::string(c.callerReads) + "\r\n");
        }
        // The log is written by another process, so the line is waited for and not assumed to be
        // there once the connection has closed.
        EXPECT_TRUE(WaitUntil([&] { return server.service.Log().find(c.logSays) != std::string::npos; }))
            << server.service.Log();
    }
    const std::string log = server.service.Log();
    EXPECT_NE(log.find("rlogin from 127.0.0.1:"), std::string::npos) << log;
    EXPECT_EQ(log.find("wrong"), std::string::npos) << log;
    EXPECT_EQ(log.find("gs-key"), std::string::npos) << log;

    // A peer the allow list leaves out.
    Server other(std::string(kServerFile) + "allow,10.1.2.3\r\nallow,::2\r\n");
    RloginService& guarded = other.service;
    RloginClient caller(guarded.port());
    caller.Handshake("Jane Roe", "s3cret-fb", "ansi/38400");
    EXPECT_TRUE(caller.WaitForClose());
    EXPECT_EQ(caller.bytes(), std::string(1, '\0') + "Your board may not connect here.\r\n");
    EXPECT_TRUE(WaitUntil([&] {
        return guarded.Log().find("refused: the peer is not on the allow list") != std::string::npos;
    })) << guarded.Log();
}

TEST(DoorServer, EntryChildReadsTheDropFilesWrittenForItAndTalksOnTheSocket) {
    Server server;
    RloginClient caller(server.service.port());
    caller.Handshake("Jane Roe", "s3cret-fb", "xterm-256color/38400");
    ASSERT_TRUE(caller.WaitForText("WHICH?(Q to quit)")) << caller.screen().Text();
    caller.Send("1\r");
    ASSERT_TRUE(caller.WaitForText("CHILD")) << caller.screen().Text();
    // The two groups catch the socket's handle as DOOR32.SYS and the BBSDEV_DRP file each give it.
    // They must agree, and lie above the standard descriptors 0 to 2.
    const std::regex seen(R"(CHILD Jane Roe \[FB\] fd=(\d+) mins=60 mode=700 pw=\[\] drp=socket,(\d+))");
    std::smatch m;
    const std::string text = caller.screen().Text();
    ASSERT_TRUE(std::regex_search(text, m, seen)) << text;
    EXPECT_GT(std::stoi(m[1]), 2);
    EXPECT_EQ(m[1], m[2]);
    caller.Send("k");
    ASSERT_TRUE(caller.WaitForText("GOT k")) << caller.screen().Text();
    ASSERT_TRUE(MenuBack(caller)) << caller.screen().Text();
    EXPECT_FALSE(std::filesystem::exists(server.dir.File("run/node100.door")));

    // The minutes the child wrote back are the caller's now.
    caller.Send("1\r");
    ASSERT_TRUE(caller.WaitFor([&] {
        // The child left 7 minutes, and one may have run out by now, so 6 or 7 is accepted. The
        // space after the digit keeps the first run's mins=60 from matching on its 6.
        return std::regex_search(caller.screen().Text(), std::regex("CHILD .* mins=[67] "));
    })) << caller.screen().Text();
    caller.Send("k");
    ASSERT_TRUE(caller.WaitForText("GOT k"));
    ASSERT_TRUE(MenuBack(caller)) << caller.screen().Text();
    caller.Send("Q\r");
    EXPECT_TRUE(caller.WaitForClose());
}

TEST(DoorServer, ADoorOnTheKitStartedWithTheArgumentsHandedToItTalksOnTheHandle) {
    Server server;
    RloginClient caller(server.service.port());
    caller.Handshake("Jane Roe", "s3cret-fb", "ansi/38400");
    ASSERT_TRUE(caller.WaitForText("WHICH?(Q to quit)")) << caller.screen().Text();
    caller.Send("3\r");
    // The sample door reads the DOOR32.SYS written for it: the caller's first name, and the
    // probe the terminal answers on the handle.
    ASSERT_TRUE(caller.WaitForText("Press <ENTER> to Continue")) << caller.screen().Text();
    EXPECT_TRUE(caller.screen().Contains("Hello, Jane!")) << caller.screen().Text();
    EXPECT_EQ(caller.bytes().find('\xff'), std::string::npos) << "no telnet on an rlogin line";
    caller.Send("\r");
    ASSERT_TRUE(caller.WaitForText("Your choice?")) << caller.screen().Text();
    caller.Send("q");
    ASSERT_TRUE(MenuBack(caller)) << caller.screen().Text();
    EXPECT_TRUE(caller.screen().Contains("Caller: Jane Roe [FB]"));
    caller.Send("Q\r");
    EXPECT_TRUE(caller.WaitForClose());
}

TEST(DoorServer, XtrnRunsThatEntryAndEndsTheCall) {
    Server server;
    RloginClient caller(server.service.port());
    // The terminal field carries the entry number here in place of a terminal name.
    caller.Handshake("Jane Roe", "s3cret-fb", "xtrn=1/38400");
    ASSERT_TRUE(caller.WaitForText("CHILD Jane Roe [FB]")) << caller.screen().Text();
    caller.Send("x");
    EXPECT_TRUE(caller.WaitForClose());
    EXPECT_TRUE(caller.screen().Contains("GOT x")) << caller.screen().Text();
    // Searches the raw bytes, not the screen, because a menu that was drawn and then cleared would
    // no longer show there.
    EXPECT_EQ(caller.bytes().find("WHICH?"), std::string::npos);
}

TEST(DoorServer, TwentyCallersGetTwentyNodesAllFreeAfterAMassHangUp) {
    Server server;
    std::vector<std::unique_ptr<RloginClient>> callers;
    for (int i = 0; i < 20; ++i) {
        callers.push_back(std::make_unique<RloginClient>(server.service.port()));
        callers.back()->Handshake("Caller " + std::to_string(i), "s3cret-fb", "ansi/38400");
    }
    // Waits for every menu before reading the log, so all twenty callers hold their nodes at the
    // same time.
    for (auto& c : callers) ASSERT_TRUE(c->WaitForText("WHICH?(Q to quit)")) << c->screen().Text();
    std::set<int> nodes;
    const std::regex onNode(R"(\(board FB\): Caller \d+ on node (\d+))");
    const std::string log = server.service.Log();
    for (std::sregex_iterator it(log.begin(), log.end(), onNode), end; it != end; ++it)
        nodes.insert(std::stoi((*it)[1]));
    // A set drops repeats, so twenty members running from 100 to 119 means no two callers shared a
    // node and none was skipped.
    EXPECT_EQ(nodes.size(), 20u) << log;
    EXPECT_EQ(*nodes.begin(), 100);
    EXPECT_EQ(*nodes.rbegin(), 119);
    for (int node = 100; node <= 119; ++node) EXPECT_FALSE(NodeFree(server.dir, node)) << node;

    RloginClient oneTooMany(server.service.port());
    oneTooMany.Handshake("Late Caller", "s3cret-fb", "ansi/38400");
    EXPECT_TRUE(oneTooMany.WaitForClose());
    EXPECT_EQ(oneTooMany.bytes(), std::string(1, '\0') + "All nodes are busy\r\n");

    for (auto& c : callers) c->HangUp();
    EXPECT_TRUE(WaitUntil([&] {
        for (int node = 100; node <= 119; ++node)
            if (!NodeFree(server.dir, node)) return false;
        return true;
    }));
    // A freed lock does not show that the process has ended, so the doors are waited for
    // separately. Zombies count as ended.
    EXPECT_TRUE(WaitUntil([&] {
        for (pid_t door : ChildrenOf(server.service.pid()))
            if (!Gone(door)) return false;
        return true;
    }));
}

TEST(DoorServer, HangUpEndsTheDoorAndItsChildWithinTwoSeconds) {
    Server server;
    RloginClient caller(server.service.port());
    caller.Handshake("Jane Roe", "s3cret-fb", "ansi/38400");
    ASSERT_TRUE(caller.WaitForText("WHICH?(Q to quit)"));
    caller.Send("2\r");
    ASSERT_TRUE(caller.WaitForText("READY"));
    std::vector<pid_t> tree;
    Descendants(server.service.pid(), tree);
    // READY is printed before the shell becomes sleep, so the walk is repeated until a process
    // named sleep appears. The tree kept is then the one that holds the door's child.
    ASSERT_TRUE(WaitUntil([&] {
        tree.clear();
        Descendants(server.service.pid(), tree);
        for (pid_t p : tree) {
            std::ifstream comm("/proc/" + std::to_string(p) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name == "sleep") return true;
        }
        return false;
    }));
    const auto hungUp = std::chrono::steady_clock::now();
    caller.HangUp();
    // Checks the pids gathered before the hang-up instead of walking again: a child whose parent
    // dies is given a new parent and would drop out of a fresh walk while still running.
    ASSERT_TRUE(WaitUntil([&] {
        for (pid_t p : tree)
            if (!Gone(p)) return false;
        return true;
    }));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - hungUp);
    // Measured from just before the socket closes, and includes up to about one 5 ms polling
    // pause.
    EXPECT_LT(took.count(), 2000);
    RecordProperty("hang_up_to_all_gone_ms", static_cast<int>(took.count()));
    EXPECT_TRUE(NodeFree(server.dir, 100));
    EXPECT_FALSE(std::filesystem::exists(server.dir.File("run/node100.door")));
}

}  // namespace
}  // namespace hw::e2e
