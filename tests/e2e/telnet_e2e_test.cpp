// Real clients on a loopback TCP socket that the test accepts and hands the real lhall as
// its DOOR32.SYS descriptor 7: the Debian telnet client in tmux (a real terminal) with
// telnet on, and socat as a raw client with telnet off or auto. Each tool missing locally
// skips its cases; CI installs them (scripts/install-deps.sh).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";

bool Have(const char* tool) { return ::access(tool, X_OK) == 0; }

// A listener on 127.0.0.1 with a port of the system's choosing.
struct Listener {
    int fd{-1};
    int port{0};
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 1) != 0) return;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd); }
    /// The client's connection, or -1 when none comes within the deadline.
    int Accept() const {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(kDeadline.count())) != 1) return -1;
        return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
};

// Runs a shell command and returns its standard output.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

std::string Quoted(std::string_view s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A terminal of its own in a tmux server of its own, 80x25, running one command.
class Tmux {
public:
    Tmux(const std::string& command, bool utf8) {
        static std::atomic<int> count{0};
        server_ = "hw-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
        const std::string locale = utf8 ? "LANG=C.UTF-8 LC_ALL=C.UTF-8" : "LANG=C LC_ALL=C";
        started_ = std::system(("env " + locale + " TERM=xterm tmux " + (utf8 ? "-u " : "") + "-L " +
                                server_ + " -f /dev/null new-session -d -x 80 -y 25 " + Quoted(command))
                                   .c_str()) == 0;
    }
    ~Tmux() { (void)std::system(("tmux -L " + server_ + " kill-server 2>/dev/null").c_str()); }
    bool started() const { return started_; }
    std::string Screen() const { return Output("tmux -L " + server_ + " capture-pane -p 2>/dev/null"); }
    void Type(std::string_view text) const {
        (void)std::system(("tmux -L " + server_ + " send-keys -l " + Quoted(text)).c_str());
    }
    void Enter() const { (void)std::system(("tmux -L " + server_ + " send-keys Enter").c_str()); }

private:
    std::string server_;
    bool started_{false};
};

// The screen row holding text, "" when none does.
std::string RowWith(const std::string& screen, std::string_view text) {
    std::size_t at = screen.find(text);
    if (at == std::string::npos) return {};
    std::size_t start = screen.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return screen.substr(start, screen.find('\n', at) - start);
}

// What a cursor report looks like when a terminal shows it as text.
bool ShowsAReport(const std::string& screen) {
    return std::regex_search(screen, std::regex(R"(\^\[|\[[0-9]+;[0-9]+R|[0-9]+;[0-9]+R)"));
}

class TelnetClients : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n1\r\nJANE ROE\r\n");
        // A menu title in CP437 box characters.
        dir.Write("LHALL.DAT", "\xc9\xcd\xbb Date\r\ndate\r\n");
        WriteDoorFiles(dir.path(), {"2", "7", "38400", "Some Host 1.0", "42", "Jane Roe", "Janie",
                                    "100", "47", "1", "3"},
                       "DOOR32.SYS");
    }
    // The door on the connection the client made, with the settings given.
    std::unique_ptr<DoorRun> Serve(const Listener& l, std::map<std::string, std::string> env) {
        const int fd = l.Accept();
        if (fd < 0) return nullptr;
        DoorOptions options{{"DOOR.CFG"}, false, std::move(env)};
        options.socketAs = 7;
        options.doorSocket = fd;
        return std::make_unique<DoorRun>(dir.path(), options);
    }
    test::TempDir dir;
};

// The telnet client in a UTF-8 terminal, telnet on, the charset found by the probe: the
// client goes to character mode and leaves the echo to the door, and the probe's answers
// never reach the screen.
TEST_F(TelnetClients, TelnetClientInTmuxTakesKeysWithoutEnter) {
    if (!Have("/usr/bin/telnet") || !Have("/usr/bin/tmux")) GTEST_SKIP() << "needs telnet and tmux";
    Listener l;
    ASSERT_GT(l.port, 0);
    Tmux caller("telnet 127.0.0.1 " + std::to_string(l.port), /*utf8=*/true);
    ASSERT_TRUE(caller.started());
    auto door = Serve(l, {{"HNGWRK_TELNET", "on"}, {"HNGWRK_CHARSET", "auto"}});
    ASSERT_TRUE(door) << "the client did not connect: " << caller.Screen();
    ASSERT_TRUE(door->WaitForOutside([&] { return caller.Screen().find(kPrompt) != std::string::npos; }))
        << caller.Screen();
    std::string screen = caller.Screen();
    EXPECT_NE(screen.find("\u2554\u2550\u2557 Date"), std::string::npos) << screen;
    EXPECT_FALSE(ShowsAReport(screen)) << screen;

    // One key, no Enter: the door has it (its sysop sees the echo) and the caller sees it once.
    caller.Type("Q");
    ASSERT_TRUE(door->WaitForOutside([&] {
        return door->local().Row(door->local().FindRow(kPrompt)).ends_with("Q") &&
               RowWith(caller.Screen(), kPrompt).ends_with("Q");
    })) << door->local().Text() << caller.Screen();
    screen = caller.Screen();
    EXPECT_TRUE(RowWith(screen, kPrompt).ends_with(std::string(kPrompt) + "Q")) << screen;
    EXPECT_FALSE(ShowsAReport(screen)) << screen;
    caller.Enter();
    EXPECT_EQ(door->WaitExit(), 0) << caller.Screen();
}

// HNGWRK_CHARSET=utf8: the box characters reach a UTF-8 caller as UTF-8; the sysop's screen
// shows them as it always does.
TEST_F(TelnetClients, Utf8CallerSeesBoxCharacters) {
    if (!Have("/usr/bin/telnet") || !Have("/usr/bin/tmux")) GTEST_SKIP() << "needs telnet and tmux";
    Listener l;
    Tmux caller("telnet 127.0.0.1 " + std::to_string(l.port), /*utf8=*/true);
    ASSERT_TRUE(caller.started());
    auto door = Serve(l, {{"HNGWRK_TELNET", "on"}, {"HNGWRK_CHARSET", "utf8"}});
    ASSERT_TRUE(door) << caller.Screen();
    ASSERT_TRUE(door->WaitForOutside([&] { return caller.Screen().find(kPrompt) != std::string::npos; }))
        << caller.Screen();
    EXPECT_EQ(RowWith(caller.Screen(), "Date"), " 1 \u2554\u2550\u2557 Date") << caller.Screen();
    ASSERT_TRUE(door->WaitForLocal(kPrompt)) << door->local().Text();
    EXPECT_EQ(door->local().Row(door->local().FindRow("Date")), " 1 \u2554\u2550\u2557 Date")
        << door->local().Text();
    caller.Type("Q");
    caller.Enter();
    EXPECT_EQ(door->WaitExit(), 0) << caller.Screen();
}

// socat as a raw client, which speaks no telnet. With telnet off even a whole negotiation
// from it is keys; with auto on a loopback peer its byte 255 is a key and takes nothing after
// it. Either way the door negotiates nothing and the next key is echoed.
TEST_F(TelnetClients, RawClientsByte255IsData) {
    if (!Have("/usr/bin/socat")) GTEST_SKIP() << "needs socat";
    struct Case {
        const char* setting;
        std::string_view keys;
    };
    for (const Case c : {Case{"off", "\xff\xfd\x01x"}, Case{"auto", "\xffx"}}) {
        SCOPED_TRACE(c.setting);
        Listener l;
        int in[2], out[2];
        ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        const std::string target = "TCP:127.0.0.1:" + std::to_string(l.port);
        test::ProgramStart start;
        start.words = {"/usr/bin/socat", "-", target};
        start.env = test::EnvironmentWithout("HNGWRK_");
        start.in = in[0];
        start.out = out[1];
        start.err = STDERR_FILENO;  // its complaints in the test's output
        start.newSession = false;
        test::ChildProcess socat(start);
        ::close(in[0]);
        ::close(out[1]);
        ::fcntl(out[0], F_SETFL, O_NONBLOCK);
        std::string got;
        auto read = [&] {
            char buf[4096];
            for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
            return got;
        };
        {
            auto door = Serve(l, {{"HNGWRK_TELNET", c.setting}});
            ASSERT_TRUE(door);
            ASSERT_TRUE(door->WaitForOutside([&] { return read().find(kPrompt) != std::string::npos; }));
            const std::size_t promptEnd = got.find(kPrompt) + kPrompt.size();
            ASSERT_EQ(::write(in[1], c.keys.data(), c.keys.size()), static_cast<ssize_t>(c.keys.size()));
            // The door's sysop sees the x echoed right after the prompt.
            ASSERT_TRUE(door->WaitForOutside([&] {
                read();
                return door->local().Row(door->local().FindRow(kPrompt)).ends_with(std::string(kPrompt) + "x");
            })) << door->local().Text();
            ASSERT_TRUE(door->WaitForOutside([&] { return read().find('x', promptEnd) != std::string::npos; }));
            EXPECT_EQ(got.find('\xff'), std::string::npos) << "the door negotiated nothing";
            ASSERT_EQ(::write(in[1], "\rQ\r", 3), 3);
            EXPECT_EQ(door->WaitExit(), 0) << got;
        }
        ::close(in[1]);
        ::close(out[0]);
        socat.Signal(SIGTERM);
        socat.Wait(-1);
    }
}

}  // namespace
}  // namespace hw::e2e
