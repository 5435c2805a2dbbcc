// node_messages_test — two doors published in one run directory: who is on, a line from one
// node shown to the other's caller and its screen given back, and a node nobody runs.
#include "kit/console/node_messages.h"

#include <poll.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "kit/console/attach_server.h"
#include "kit/console/headless_console.h"
#include "kit/console/input_line.h"
#include "kit/core/clock.h"
#include "kit/core/hngwrk.h"
#include "kit/core/session/session.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_line.h"
#include "tests/support/temp_dir.h"

namespace hw {
namespace {

// A door on node `node` whose console is published in run; its caller is on a scripted line.
struct NodeDoor {
    NodeDoor(Clock& clock, const std::string& run, int node, std::string caller, std::string title)
        : headless(new HeadlessConsole(false)),
          console(std::unique_ptr<LocalConsole>(headless), clock),
          door(clock, line, console, {}, SessionHooks()) {
        door.env = [run](std::string_view name) { return name == "HNGWRK_RUN" ? run : std::string(); };
        CallerRecord& r = door.rec;
        r.nodeNumber = static_cast<int16_t>(node);
        r.userName = std::move(caller);
        r.doorTitle = std::move(title);
        r.minutesLeft = 40 + node;
        r.ansiTerminal = r.ansiMode = -1;
        r.localDisplay = -1;
        r.cursorRow = r.cursorCol = 1;
        r.endOnCarrierLoss = 1;
        r.baudText = "38400";
        r.inactivitySeconds = 3000;
        const LocalTime now = clock.Local();
        r.doorStartMinute = r.logonMinute = static_cast<int16_t>(now.hour * 60 + now.minute);
        r.comPort = 1;
        r.commandLine = "LOCAL";  // ending the door writes no drop file back
        headless->SetWindow(1, 23);
        RefreshTimes(door);
        int16_t word = 0;
        line.Open(1, word, false);
        console.Publish(door);
    }
    test::ScriptedLine line;
    HeadlessConsole* headless;  // owned by console
    AttachServer console;
    Door door;
};

struct RunDir {
    test::TempDir dir;
    std::string path = (dir.path() / "run").string();
};

TEST(NodeMessages, WhoIsOnListsEveryNodeThatAnswersAndItself) {
    RunDir run;
    SystemClock clock;  // the asking door really waits for the other's answer
    NodeDoor one(clock, run.path, 1, "Al^Bob@x Doe", "Numbers");
    test::ManualClock otherClock;
    NodeDoor two(otherClock, run.path, 2, "Cy Lee", "Trader");
    ASSERT_TRUE(one.console.Published() && two.console.Published());
    // Node 2 waits for input meanwhile: its one wait serves its socket.
    std::atomic<bool> stop{false};
    std::thread serve([&] {
        while (!stop) {
            pollfd p{two.console.ServiceFd(), POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) two.console.Service();
        }
    });
    std::vector<NodeCaller> on;
    EXPECT_EQ(RunDoor(one.door, [&] { on = WhoIsOn(one.door); }), 0);
    stop = true;
    serve.join();
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0].node, 1);
    EXPECT_EQ(on[0].caller, "Al^Bob@x Doe");
    EXPECT_EQ(on[0].door, "Numbers");
    EXPECT_EQ(on[0].minutesLeft, 41);
    EXPECT_EQ(on[1].node, 2);
    EXPECT_EQ(on[1].caller, "Cy Lee");
    EXPECT_EQ(on[1].door, "Trader");
    EXPECT_EQ(on[1].minutesLeft, 42);
    EXPECT_EQ(two.console.Watchers(), 0u) << "a query takes no watcher's place";
}

TEST(NodeMessages, ALineReachesTheOtherCallerWhoGetsTheScreenBack) {
    RunDir run;
    test::ManualClock clock;
    NodeDoor one(clock, run.path, 1, "Al^Bob@x Doe", "Numbers");
    NodeDoor two(clock, run.path, 2, "Cy Lee", "Trader");
    bool sent = false, refused = true;
    EXPECT_EQ(RunDoor(one.door, [&] {
        sent = SendNodeMessage(one.door, 2, "Meet me in the @lobby@ ^now^");
        refused = SendNodeMessage(one.door, 5, "nobody runs node 5");
    }), 0);
    EXPECT_TRUE(sent);
    EXPECT_FALSE(refused);

    // Node 2's caller is typing an answer; the line shows as the door waits, Enter gives
    // the screen back with the answer as it was, and the answer goes on.
    two.line.Feed("ab");
    clock.AtSecond(2, [&] { two.line.Feed("\r"); });  // the message's pause
    clock.AtSecond(10, [&] { two.line.Feed("c\r"); });
    EXPECT_EQ(RunDoor(two.door, [&] {
        InputLine(two.door, {.maxLen = 20, .prompt = "Your move? ", .promptRow = 5, .promptCol = 1});
    }), 0);
    EXPECT_EQ(two.door.rec.inputText, "abc");
    const std::string out = two.line.output();
    EXPECT_NE(out.find("Message from \x1b[0m"), std::string::npos) << out;
    EXPECT_NE(out.find("Al^Bob@x Doe"), std::string::npos);
    EXPECT_NE(out.find(" on node 1:"), std::string::npos);
    EXPECT_NE(out.find("Meet me in the @lobby@ ^now^"), std::string::npos);
    EXPECT_EQ(two.headless->RowText(5).rfind("Your move? abc", 0), 0u) << two.headless->RowText(5);
    EXPECT_EQ(two.console.TakeNodeMessage(), "");
}

// Two doors claim node 2 (the second published as node2-<pid>.sock): node 1's caller sees
// both on, and a line sent to node 2 reaches both callers.
TEST(NodeMessages, TwoDoorsOnOneNodeAreBothListedAndBothGetTheLine) {
    RunDir run;
    SystemClock clock;  // the asking door really waits for the others' answers
    NodeDoor one(clock, run.path, 1, "Al Doe", "Numbers");
    test::ManualClock otherClock;
    NodeDoor two(otherClock, run.path, 2, "Cy Lee", "Trader");
    NodeDoor again(otherClock, run.path, 2, "Di Ray", "Quest");
    ASSERT_TRUE(one.console.Published() && two.console.Published() && again.console.Published());
    std::atomic<bool> stop{false};
    std::thread serve([&] {
        while (!stop) {
            pollfd p[2] = {{two.console.ServiceFd(), POLLIN, 0}, {again.console.ServiceFd(), POLLIN, 0}};
            if (::poll(p, 2, 20) > 0) {
                if (p[0].revents) two.console.Service();
                if (p[1].revents) again.console.Service();
            }
        }
    });
    std::vector<NodeCaller> on;
    bool sent = false;
    EXPECT_EQ(RunDoor(one.door, [&] {
        on = WhoIsOn(one.door);
        sent = SendNodeMessage(one.door, 2, "Anyone on two?");
    }), 0);
    stop = true;
    serve.join();
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[0].caller, "Al Doe");
    EXPECT_EQ(on[1].node, 2);
    EXPECT_EQ(on[1].caller, "Cy Lee") << "the first-published door first";
    EXPECT_EQ(on[2].node, 2);
    EXPECT_EQ(on[2].caller, "Di Ray");
    EXPECT_TRUE(sent);
    for (NodeDoor* d : {&two, &again}) {
        for (int i = 0; i < 4; ++i) d->console.Service();  // a line still waiting in the socket
        EXPECT_NE(d->console.TakeNodeMessage().find("Anyone on two?"), std::string::npos)
            << d->door.rec.userName;
    }
}

}  // namespace
}  // namespace hw
