// attach_server: the publisher's bounds, which the end-to-end tests cannot time: a watcher
// that takes nothing never holds the door up and is dropped once it has stalled.
#include "kit/console/attach_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kit/console/attach_socket.h"
#include "kit/console/headless_console.h"
#include "kit/core/door.h"
#include "kit/core/session/session.h"
#include "tests/support/cwd_guard.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_console.h"
#include "tests/support/scripted_line.h"
#include "tests/support/temp_dir.h"

namespace hw {
namespace {

// One thread plays both the door and its watcher, so a publisher that blocked on a full socket
// would hang this test rather than fail an expectation. Time moves only through clock.Advance,
// which makes the age of a stall exact.
TEST(AttachServer, AStalledWatcherIsDroppedWithoutTheDoorWaitingOnIt) {
    test::TempDir dir;
    test::ManualClock clock;
    test::ScriptedLine line;
    AttachServer console(std::make_unique<HeadlessConsole>(false), clock);
    Door door(clock, line, console, {}, SessionHooks());
    const std::string run = (dir.path() / "run").string();
    door.env = [&](std::string_view name) { return name == "HNGWRK_RUN" ? run : std::string(); };
    // Set before Publish: the socket is named after the node, and the watcher below connects to
    // node3.sock.
    door.rec.nodeNumber = 3;
    console.Publish(door);
    ASSERT_TRUE(console.Published());
    EXPECT_FALSE(console.Watched()) << "nobody attached yet";

    const int watcher = ::socket(AF_UNIX, SOCK_STREAM, 0);
    int small = 4096;
    ::setsockopt(watcher, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = run + "/node3.sock";
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    // A listening Unix socket completes the connection before anyone accepts it, so connect and
    // the one-byte write both return here although the door has not yet run Service.
    ASSERT_EQ(::connect(watcher, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::write(watcher, "A", 1), 1);
    // Two rounds are needed: the first takes the connection, the second reads the byte already
    // queued on it. The count is checked only after both.
    console.Service();  // the connection
    console.Service();  // its first byte
    ASSERT_EQ(console.Watchers(), 1u);
    EXPECT_TRUE(console.Watched());

    // Screens of changing text, far more than the socket holds; the watcher reads none.
    for (int i = 0; i < 200; ++i) {
        console.ClearWindow();
        // Each screen is 20 rows of 81 bytes, 1620 in all, or 324,000 over the 200 rounds. The
        // letter moves on with i (row 0 is A, then B), so every row differs from the screen before
        // and sending only changed rows would save nothing.
        for (int row = 0; row < 20; ++row)
            console.Write(std::string(79, static_cast<char>('A' + (i + row) % 26)) + "\r\n");
        console.Present();
        console.Service();
        // 200 rounds of 10 ms make 2000 ms, so no stall can be older than that when the watcher is
        // counted below.
        clock.Advance(10);
    }
    EXPECT_EQ(console.Watchers(), 1u) << "behind, but not yet stalled for long";
    // One step longer than the limit, so the stall is over it whichever round it began in. Present
    // alone must then drop the watcher, as no Service call follows.
    clock.Advance(AttachServer::kStallMs + 1);
    console.Present();
    EXPECT_EQ(console.Watchers(), 0u);
    EXPECT_FALSE(console.Watched());

    // What it was sent were whole messages, the first a full frame; then the door closed it.
    attach::MessageReader reader;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(watcher, buf, sizeof buf)) > 0) reader.Feed({buf, static_cast<size_t>(n)});
    attach::Msg type{};
    std::string payload;
    ASSERT_TRUE(reader.Next(type, payload));
    EXPECT_EQ(type, attach::Msg::Frame);
    EXPECT_NE(payload.find("\x1b[2J"), std::string::npos);
    ::close(watcher);
}

// Leading zeros are refused in the node and in the pid, though node0 itself is valid. A pid of 0
// in the result means the name carries none, and node1-0.sock is refused.
TEST(AttachSocket, NamesOfANodesFirstAndSecondDoor) {
    struct Case {
        std::string_view name;
        bool ok;
        int node;
        int64_t pid;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"node1.sock", true, 1, 0},
             {"node12-4321.sock", true, 12, 4321},
             {"node0.sock", true, 0, 0},
             {"node1-.sock", false, 0, 0},
             {"node1-0.sock", false, 0, 0},
             {"node1-04.sock", false, 0, 0},
             {"node-4.sock", false, 0, 0},
             {"node1-2-3.sock", false, 0, 0},
             {"node01.sock", false, 0, 0},
             {"node1-12345678901.sock", false, 0, 0},
             {"node1.sockx", false, 0, 0},
         }) {
        attach::NodeSocket s;
        EXPECT_EQ(attach::ParseSocketName(c.name, s), c.ok) << c.name;
        if (!c.ok) continue;
        EXPECT_EQ(s.node, c.node) << c.name;
        EXPECT_EQ(s.pid, c.pid) << c.name;
        EXPECT_EQ(s.name, c.name);
    }
    EXPECT_EQ(attach::SocketName(3, 77), "node3-77.sock");
    EXPECT_EQ(attach::NodeOfSocketName("node3-77.sock"), -1) << "a node's own name only";
}

// A second door of a node, while the first still listens, publishes under its pid; each
// door removes only its own socket when it ends.
TEST(AttachServer, ASecondDoorOfANodePublishesUnderItsPidAndEachRemovesOnlyItsOwn) {
    test::TempDir dir;
    test::ManualClock clock;
    const std::string run = (dir.path() / "run").string();
    struct NodeTwoDoor {
        NodeTwoDoor(Clock& clock, const std::string& run)
            : console(std::make_unique<HeadlessConsole>(false), clock),
              door(clock, line, console, {}, SessionHooks()) {
            // Captures run by value, so the function does not depend on the constructor's
            // reference parameter.
            door.env = [run](std::string_view name) { return name == "HNGWRK_RUN" ? run : std::string(); };
            door.rec.nodeNumber = 2;
            console.Publish(door);
        }
        // Declaration order matters: door holds references to line and console, so it is built
        // last and destroyed first.
        test::ScriptedLine line;
        AttachServer console;
        Door door;
    };
    auto first = std::make_unique<NodeTwoDoor>(clock, run);
    auto second = std::make_unique<NodeTwoDoor>(clock, run);
    ASSERT_TRUE(first->console.Published() && second->console.Published());
    // Both doors live in this process and share its pid; the names still differ because only the
    // second carries it.
    const std::string mine = "node2-" + std::to_string(::getpid()) + ".sock";
    const int dirFd = ::open(run.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    std::vector<std::string> names;
    for (const attach::NodeSocket& s : attach::ListSockets(dirFd)) names.push_back(s.name);
    // The order counts: the name without a pid comes first, whereas a plain byte sort would put it
    // last, '-' (0x2D) being below '.' (0x2E).
    EXPECT_EQ(names, (std::vector<std::string>{"node2.sock", mine}));

    first.reset();
    names.clear();
    // Lists again through the same descriptor, so each listing has to start from the beginning of
    // the directory.
    for (const attach::NodeSocket& s : attach::ListSockets(dirFd)) names.push_back(s.name);
    EXPECT_EQ(names, std::vector<std::string>{mine}) << "the first's went, the second's stays";
    second.reset();
    EXPECT_TRUE(attach::ListSockets(dirFd).empty());
    ::close(dirFd);
}

// A door that cannot publish (a file planted where the run directory belongs) says why on
// the local screen's bottom row as well as in the log, so the sysop at the door sees it.
TEST(AttachServer, ADoorThatCannotPublishSaysWhyOnTheLocalStatusRow) {
    test::TempDir dir;
    test::CwdGuard inDir(dir.path());  // the error log is written in the current directory
    test::ManualClock clock;
    test::ScriptedLine line;
    dir.Write("run", "planted");
    auto recording = std::make_unique<test::RecordingConsole>();
    // Taken before the move: ownership passes to console, but the recorder stays at the same
    // address.
    test::RecordingConsole& screen = *recording;
    AttachServer console(std::move(recording), clock);
    Door door(clock, line, console, {}, SessionHooks());
    const std::string run = dir.File("run");
    door.env = [&](std::string_view name) { return name == "HNGWRK_RUN" ? run : std::string(); };
    door.rec.nodeNumber = 4;
    door.rec.localDisplay = -1;
    console.Publish(door);
    ASSERT_FALSE(console.Published());
    const std::string text = "Hingework: node 4's console is not published";
    std::string row;
    for (const std::string& entry : screen.log()) {
        unsigned r = 0, c = 0, ch = 0, attr = 0;
        // Only entries shaped like "cell 25,1 48 1e" yield four fields, the last two in hex;
        // cursor, write and other entries fall through.
        if (std::sscanf(entry.c_str(), "cell %u,%u %x %x", &r, &c, &ch, &attr) == 4 && r == 25) {
            // Characters are joined in the order they were drawn, without looking at the column,
            // so the row must be painted once, from left to right; a second painting would give
            // 160 characters.
            row += static_cast<char>(ch);
            EXPECT_EQ(attr, 0x1eu) << "yellow on blue";
        }
    }
    ASSERT_EQ(row.size(), 80u) << "the whole bottom row";
    EXPECT_EQ(row.substr(0, text.size()), text);
    std::ifstream log(dir.File("HNGWRK.ERR"));
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find(text), std::string::npos) << logged;
}

}  // namespace
}  // namespace hw
