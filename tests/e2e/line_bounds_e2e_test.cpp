// A caller on a loopback TCP socket (the door's line as an inherited descriptor, DOOR.SYS
// naming it by HNGWRK_COM1=fd:7) who floods the door or stops reading: the real lhall keeps
// its memory flat, ends at once when the sysop, the BBS or the caller ends the call during a
// stall, and keeps a caller who reads slowly. The caller's side runs in a thread of its own,
// so the harness goes on reading the sysop's screen meanwhile.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <linux/sockios.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "tests/e2e/door_harness.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A field of /proc/<pid>/<file> ("VmHWM:" in status) as a number.
int64_t ProcField(pid_t pid, const std::string& file, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(field.size()));
    }
    return -1;
}

// Both ends of a connection on 127.0.0.1: the caller's, non-blocking, and the door's. With
// sizes given, the caller's end receives and the door's end sends through buffers of about
// that size (the system doubles them).
struct Connection {
    int caller{-1};
    int door{-1};
    explicit Connection(int callerReceives = 0, int doorSends = 0) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(listener, 1) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (callerReceives > 0)
                ::setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &callerReceives, sizeof callerReceives);
            if (::connect(caller, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
                door = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (doorSends > 0) ::setsockopt(door, SOL_SOCKET, SO_SNDBUF, &doorSends, sizeof doorSends);
                ::fcntl(caller, F_SETFL, O_NONBLOCK);
            }
        }
        ::close(listener);
    }
    ~Connection() { Close(); }
    void Close() {
        if (caller >= 0) ::close(caller);
        caller = -1;
    }
};

// The caller's side in a thread: each turn it may write what send() gives (as far as the
// socket takes it) and read what the door sent when reading is on; it stops when step says so
// or the connection ends. What it read is kept for the test.
class Caller {
public:
    using Step = std::function<bool(Caller&)>;  ///< false: stop
    Caller(int fd, Step step) : fd_(fd), step_(std::move(step)), thread_([this] { Run(); }) {}
    ~Caller() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_; }
    std::string Received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // For the step: sends as much of bytes as the socket takes now; returns how much.
    std::size_t Send(std::string_view bytes) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN) closed_ = true;
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Reads up to limit bytes that are there now.
    std::size_t Read(std::size_t limit = SIZE_MAX) {
        char buf[65536];
        std::size_t got = 0;
        while (got < limit) {
            const ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, limit - got), MSG_DONTWAIT);
            if (n <= 0) {
                if (n == 0 || errno != EAGAIN) closed_ = true;
                break;
            }
            got += static_cast<std::size_t>(n);
            std::lock_guard lock(mutex_);
            received_.append(buf, static_cast<std::size_t>(n));
            if (received_.size() > (1 << 20)) received_.erase(0, received_.size() - 4096);
        }
        return got;
    }
    void ForgetReceived() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    int fd() const { return fd_; }

private:
    void Run() {
        while (!stop_ && !closed_ && step_(*this)) {
            pollfd p{fd_, POLLIN | POLLOUT, 0};
            ::poll(&p, 1, 5);
        }
        done_ = true;
    }
    int fd_;
    Step step_;
    std::atomic<bool> stop_{false}, done_{false}, closed_{false};
    std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

class LineBounds : public ::testing::Test {
protected:
    void SetUp() override {
        WriteDoorFiles(dir.path(), DoorSysLines());
        dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n1\r\nJANE ROE\r\n");
    }
    // The door on the connection's door end, as descriptor 7.
    std::unique_ptr<DoorRun> Start(Connection& line, std::map<std::string, std::string> env = {}) {
        env["HNGWRK_COM1"] = "fd:7";
        DoorOptions options{{"DOOR.CFG"}, false, std::move(env)};
        options.socketAs = 7;
        options.doorSocket = std::exchange(line.door, -1);
        return std::make_unique<DoorRun>(dir.path(), options);
    }
    void Menu(int entries) {
        std::string list;
        for (int k = 1; k <= entries; ++k) list += "\"Door number " + std::to_string(k) + "\"\r\ntrue\r\n";
        dir.Write("LHALL.DAT", list);
    }
    std::vector<std::string> DropLines() const { return FileLines(dir.File("DOOR.SYS")); }

    test::TempDir dir;
};

// 16 MiB of keys as fast as the socket takes them, the echo read all along: without Enter
// (one field that never ends), and as long lines each ended with Enter (the menu answers
// every one). The door's peak memory grows by less than 256 KiB.
TEST_F(LineBounds, AFloodOfKeysLeavesTheDoorsMemoryFlat) {
    constexpr int64_t kFlood = 16 << 20;
    struct Case {
        const char* name;
        std::string chunk;
    };
    const Case cases[] = {{"without Enter", std::string(4096, 'x')},
                          {"with Enter", std::string(1023, 'x') + "\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection line;
        Menu(1);
        // A copy of the door's end, to see what the system still holds for the door to read.
        const int doorEnd = ::dup(line.door);
        auto door = Start(line);
        ASSERT_GE(line.caller, 0);
        std::atomic<bool> flood{false};
        std::atomic<int64_t> sent{0};
        Caller caller(line.caller, [&](Caller& self) {
            self.Read();
            if (flood && sent < kFlood) {
                const std::size_t off = static_cast<std::size_t>(sent % static_cast<int64_t>(c.chunk.size()));
                sent += static_cast<int64_t>(self.Send(std::string_view(c.chunk).substr(off)));
            }
            return true;
        });
        ASSERT_TRUE(door->WaitForOutside([&] { return caller.Received().find(kPrompt) != std::string::npos; }))
            << door->local().Text();
        const int64_t peakBefore = ProcField(door->pid(), "status", "VmHWM:");
        ASSERT_GT(peakBefore, 0);
        flood = true;
        // Until the whole flood is sent and the door has taken it from the system (what it
        // keeps itself is then at most one buffer's worth).
        auto unread = [&] {
            int n = 0;
            int queued = 0;
            return ::ioctl(doorEnd, FIONREAD, &n) == 0 && ::ioctl(line.caller, SIOCOUTQ, &queued) == 0
                       ? n + queued
                       : -1;
        };
        ASSERT_TRUE(door->WaitForOutside([&] { return sent == kFlood && unread() == 0; }, 240s))
            << "sent " << sent << ", unread " << unread();
        const int64_t growthKiB = ProcField(door->pid(), "status", "VmHWM:") - peakBefore;
        std::cout << c.name << ": peak memory grew by " << growthKiB << " KiB\n";
        EXPECT_LT(growthKiB, 256);
        caller.Stop();
        door.reset();
        ::close(doorEnd);
    }
}

// A caller who sends an endless storm of options the door refuses and reads nothing: the
// door's replies stall the line. The sysop's end key (whose own closing lines then meet the
// stalled line), the BBS's stop signal and the caller's hang-up each end the door at once,
// the drop file written back.
TEST_F(LineBounds, DuringATelnetStormTheCallEndsAtOnce) {
    enum class Ender { EndKey, StopSignal, HangUp };
    struct Case {
        const char* name;
        Ender ender;
    };
    for (const Case c : {Case{"end key", Ender::EndKey}, Case{"stop signal", Ender::StopSignal},
                         Case{"hang-up", Ender::HangUp}}) {
        SCOPED_TRACE(c.name);
        Connection line(64 << 10, 64 << 10);  // a stall after little output
        Menu(1);
        WriteDoorFiles(dir.path(), DoorSysLines());
        auto door = Start(line, {{"HNGWRK_TELNET", "on"}});
        std::atomic<bool> reading{true};
        std::atomic<int64_t> sent{0};
        std::string storm;
        for (int option = 100; option < 200; ++option) storm += std::string("\xff\xfd") + static_cast<char>(option);
        Caller caller(line.caller, [&](Caller& self) {
            if (reading) {
                self.Read();
            } else {
                const std::size_t off = static_cast<std::size_t>(sent % static_cast<int64_t>(storm.size()));
                sent += static_cast<int64_t>(self.Send(std::string_view(storm).substr(off)));
            }
            return true;
        });
        ASSERT_TRUE(door->WaitForOutside([&] { return caller.Received().find(kPrompt) != std::string::npos; }))
            << door->local().Text();
        reading = false;
        // Many times more replies than the two ends' socket buffers hold: the door's line is
        // stalled.
        ASSERT_TRUE(door->WaitForOutside([&] { return sent > (4 << 20); }, 120s)) << "sent " << sent;
        ASSERT_FALSE(door->Exited()) << door->local().Text();
        const int64_t endAt = SteadyMs();
        switch (c.ender) {
            case Ender::EndKey: door->TypeLocal("\x1b[19~"); break;
            case Ender::StopSignal: ::kill(door->pid(), SIGTERM); break;
            case Ender::HangUp:
                caller.Stop();
                line.Close();
                break;
        }
        ASSERT_TRUE(door->WaitExit(20s).has_value()) << "the door waited on the stalled line";
        const int64_t tookMs = SteadyMs() - endAt;
        std::cout << c.name << ": the door ended " << tookMs << " ms after\n";
        EXPECT_LT(tookMs, 2000);
        caller.Stop();
        EXPECT_EQ(DropLines().at(16), "01-05-95") << "the drop file is written back";
    }
}

// A caller who keeps typing faster than it reads (each Enter redraws a long menu) but reads
// 4 KiB every quarter second: the line always has output waiting, and yet it takes some of
// it all along, so the caller is kept. The door's socket has a large send buffer, which a
// poll reports as having room only once a third of it is free: a long wait at this pace.
// The stall limit is set to 2 s (the half minute's rule scaled down), and four limits pass
// while the test watches; a caller who then stops reading altogether is dropped after it.
TEST_F(LineBounds, ASlowCallerWhoReadsIsKeptAndOneWhoStopsIsDropped) {
    Menu(60);
    Connection line(16 << 10, 1 << 20);
    auto door = Start(line, {{"HNGWRK_STALL_SECONDS", "2"}});
    std::atomic<bool> reading{true}, slow{false}, stopped{false};
    int64_t lastRead = 0;
    Caller caller(line.caller, [&](Caller& self) {
        if (stopped) return true;
        if (!slow) {
            if (reading) self.Read();
            return true;
        }
        self.Send("x\r");  // no such entry: the menu is shown again
        if (SteadyMs() - lastRead >= 250) {
            self.Read(4096);
            lastRead = SteadyMs();
        }
        return true;
    });
    ASSERT_TRUE(door->WaitForOutside([&] { return caller.Received().find(kPrompt) != std::string::npos; }))
        << door->local().Text();
    slow = true;
    const int64_t start = SteadyMs();
    door->WaitFor([] { return false; }, 8s);
    EXPECT_FALSE(door->Exited()) << "a caller who reads was dropped after " << SteadyMs() - start << " ms"
                                 << door->local().Text();
    stopped = true;
    const int64_t stopAt = SteadyMs();
    ASSERT_TRUE(door->WaitExit(20s).has_value());
    const int64_t tookMs = SteadyMs() - stopAt;
    // Counted from its last read that let the line send, which may lie a little before.
    std::cout << "stopped reading: dropped after " << tookMs << " ms\n";
    EXPECT_LT(tookMs, 10'000) << "dropped long after the stall limit";
    EXPECT_EQ(DropLines().at(16), "01-05-95") << "the drop file is written back";
}

}  // namespace
}  // namespace hw::e2e
