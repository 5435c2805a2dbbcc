// attach_server: the publisher's bounds, which the end-to-end tests cannot time: a watcher
// that takes nothing never holds the door up and is dropped once it has stalled.
#include "kit/console/attach_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kit/console/attach_socket.h"
#include "kit/console/headless_console.h"
#include "kit/core/door.h"
#include "kit/core/session/session.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_line.h"
#include "tests/support/temp_dir.h"

namespace hw {
namespace {

TEST(AttachServer, AStalledWatcherIsDroppedWithoutTheDoorWaitingOnIt) {
    test::TempDir dir;
    test::ManualClock clock;
    test::ScriptedLine line;
    AttachServer console(std::make_unique<HeadlessConsole>(false), clock);
    Door door(clock, line, console, {}, SessionHooks());
    const std::string run = (dir.path() / "run").string();
    door.env = [&](std::string_view name) { return name == "HNGWRK_RUN" ? run : std::string(); };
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
    ASSERT_EQ(::connect(watcher, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::write(watcher, "A", 1), 1);
    console.Service();  // the connection
    console.Service();  // its first byte
    ASSERT_EQ(console.Watchers(), 1u);
    EXPECT_TRUE(console.Watched());

    // Screens of changing text, far more than the socket holds; the watcher reads none.
    for (int i = 0; i < 200; ++i) {
        console.ClearWindow();
        for (int row = 0; row < 20; ++row)
            console.Write(std::string(79, static_cast<char>('A' + (i + row) % 26)) + "\r\n");
        console.Present();
        console.Service();
        clock.Advance(10);
    }
    EXPECT_EQ(console.Watchers(), 1u) << "behind, but not yet stalled for long";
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

}  // namespace
}  // namespace hw
