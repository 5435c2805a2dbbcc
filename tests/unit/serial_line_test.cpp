// The real lines over real ptys, pipes and sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "kit/core/errors.h"
#include "kit/core/hngwrk.h"
#include "kit/core/proc_files.h"
#include "kit/core/signals.h"
#include "kit/core/wait.h"
#include "kit/core/session/watch.h"
#include "kit/console/headless_console.h"
#include "kit/serial/serial.h"
#include "kit/serial/descriptor_line.h"
#include "kit/serial/device_line.h"
#include "kit/serial/system_port.h"
#include "kit/serial/tcp_line.h"
#include "tests/support/door_rig.h"
#include "tests/support/manual_clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"
#include "kit/core/session/start_door.h"
#include "kit/core/session/session.h"

using namespace std::string_view_literals;

namespace hw {
namespace {

bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

// Waits (bounded, in real time) for the line's input, the way the door does: through its
// clock, after which the line looks at the descriptor again. A test clock's own wait does
// not sleep, so the real wait comes first.
bool AwaitInput(Clock& clock, int fd, int timeoutMs) {
    bool ready = Readable(fd, timeoutMs);
    pollfd p{fd, POLLIN, 0};
    clock.WaitReadable({&p, 1}, clock.NowMs());
    return ready;
}

// Reads what the line has, waiting (bounded) for the line to become readable.
std::string ReadLine(Clock& clock, SerialPort& line, std::size_t want) {
    std::string got;
    for (int rounds = 0; rounds < 20; ++rounds) {
        for (int b; (b = line.ReadByte()) >= 0;) got += static_cast<char>(b);
        if (got.size() >= want) break;
        AwaitInput(clock, line.PollFd(), 100);
    }
    return got;
}

std::string ReadFd(int fd, std::size_t want) {
    std::string got;
    char buf[256];
    while (got.size() < want && Readable(fd, 2000)) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

struct LineKind {
    std::string_view name;
    bool hangupOnCloseRestored;  ///< HUPCL put back at the end (never for a device the door closes)
    bool softwareFlow;           ///< XON/XOFF kept: a device yes, an inherited pty no
    std::function<std::unique_ptr<StreamLine>(Clock&, test::PtyPair&)> make;
};

const LineKind kPtyLines[] = {
    {"device opened by path", false, true,
     [](Clock& c, test::PtyPair& p) { return std::make_unique<DeviceLine>(c, p.slavePath()); }},
    {"inherited descriptor", true, false,
     [](Clock& c, test::PtyPair& p) { return std::make_unique<DescriptorLine>(c, p.slave(), p.slave()); }},
};

TEST(SerialLine, PtyCarriesBytesBothWaysRawAndIsPutBackAtTheEnd) {
    for (const LineKind& kind : kPtyLines) {
        SCOPED_TRACE(kind.name);
        test::ManualClock clock;
        test::PtyPair pty;
        termios before{};
        ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
        cfsetispeed(&before, B2400);
        cfsetospeed(&before, B2400);
        before.c_cflag |= HUPCL;
        ASSERT_EQ(tcsetattr(pty.slave(), TCSANOW, &before), 0);

        auto line = kind.make(clock, pty);
        int16_t word = 0;
        ASSERT_TRUE(line->Open(1, word, true));
        EXPECT_EQ(word, 0x1954);
        EXPECT_FALSE(line->CarrierLost());

        termios open{};
        tcgetattr(pty.slave(), &open);
        EXPECT_EQ(cfgetospeed(&open), static_cast<speed_t>(B2400)) << "speed left as the BBS set it";
        EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_FALSE(open.c_cflag & HUPCL);
        EXPECT_EQ((open.c_iflag & IXON) != 0, kind.softwareFlow);
        EXPECT_EQ((open.c_iflag & IXOFF) != 0, kind.softwareFlow);

        // The caller's keys arrive untranslated, and the tty driver echoes none of them.
        pty.WriteMaster("ab\r\xe9");
        EXPECT_EQ(ReadLine(clock, *line, 4), "ab\r\xe9");
        if (!kind.softwareFlow) {
            // Ctrl-S and Ctrl-Q are keys, and output after a Ctrl-S still goes out.
            pty.WriteMaster("\x13q\x11");
            EXPECT_EQ(ReadLine(clock, *line, 3), "\x13q\x11");
            pty.WriteMaster("\x13");
            EXPECT_EQ(ReadLine(clock, *line, 1), "\x13");
            line->Write("on");
            EXPECT_EQ(pty.ReadMaster(2), "on");
        }
        EXPECT_EQ(pty.DrainMaster(), "");
        // Output goes out as it is: no LF to CR LF.
        line->Write("hi\n\x1b[1m\xdb");
        EXPECT_EQ(pty.ReadMaster(8), "hi\n\x1b[1m\xdb");

        pty.WriteMaster("zz");
        ASSERT_TRUE(AwaitInput(clock, line->PollFd(), 2000));
        line->PurgeInput();
        EXPECT_FALSE(line->DataWaiting());
        EXPECT_EQ(line->ReadByte(), -1);

        // Closed for the idle refresh, the line stays raw: the tty must not echo the keys
        // the caller types meanwhile, nor turn CTRL-C into a signal for the door.
        line->Close();
        EXPECT_FALSE(line->IsOpen());
        EXPECT_EQ(line->PollFd(), -1);
        termios closed{};
        tcgetattr(pty.slave(), &closed);
        EXPECT_FALSE(closed.c_lflag & (ECHO | ICANON | ISIG));
        ASSERT_TRUE(line->Open(1, word, true));
        line->Close();

        // The BBS's settings come back when the door lets go of the line.
        line.reset();
        termios after{};
        tcgetattr(pty.slave(), &after);
        EXPECT_TRUE(after.c_lflag & ECHO);
        EXPECT_TRUE(after.c_lflag & ICANON);
        EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B2400));
        EXPECT_EQ((after.c_cflag & HUPCL) != 0, kind.hangupOnCloseRestored);
    }
}

TEST(SerialLine, ClosingAndReopeningNeverHangsUpTheCaller) {
    for (const LineKind& kind : kPtyLines) {
        SCOPED_TRACE(kind.name);
        test::ManualClock clock;
        test::PtyPair pty;
        auto line = kind.make(clock, pty);
        int16_t word = 0;
        ASSERT_TRUE(line->Open(1, word, false));
        // The device line now holds the only slave descriptor the test does not need.
        if (dynamic_cast<DeviceLine*>(line.get())) pty.CloseSlave();
        line->Close();
        EXPECT_FALSE(pty.MasterSeesHangup(0));
        ASSERT_TRUE(line->Open(1, word, false));
        pty.WriteMaster("k");
        EXPECT_EQ(ReadLine(clock, *line, 1), "k");
        line->Write("ok");
        EXPECT_EQ(pty.ReadMaster(2), "ok");
        EXPECT_FALSE(line->CarrierLost());
        EXPECT_FALSE(line->TakeCarrierNotice());
    }
}

TEST(SerialLine, CallerEndClosingIsCarrierLoss) {
    for (const LineKind& kind : kPtyLines) {
        SCOPED_TRACE(kind.name);
        test::ManualClock clock;
        test::PtyPair pty;
        auto line = kind.make(clock, pty);
        int16_t word = 0;
        ASSERT_TRUE(line->Open(1, word, false));
        EXPECT_FALSE(line->TakeCarrierNotice());
        pty.CloseMaster();
        EXPECT_TRUE(Readable(line->PollFd(), 0)) << "the wait loop wakes for the hang-up";
        EXPECT_FALSE(line->DataWaiting());
        EXPECT_TRUE(line->TakeCarrierNotice());
        EXPECT_TRUE(line->CarrierLost());
        line->TakeCarrierNotice();
        int64_t before = clock.NowMs();
        line->Write(std::string(100000, 'x'));
        EXPECT_EQ(clock.NowMs(), before) << "a write to a gone caller does not wait";
        EXPECT_TRUE(line->TakeCarrierNotice());
        // Closing drops a pending notice: it belonged to the line that was released.
        line->CarrierLost();
        line->Close();
        EXPECT_FALSE(line->TakeCarrierNotice());
        EXPECT_FALSE(line->CarrierLost()) << "no line open";
    }
}

TEST(SerialLine, WriteThatStaysStalledGivesUpAfterTheLimit) {
    struct Case {
        std::string_view name;
        std::string_view callerSends;
        std::size_t bytes;
        bool device;  ///< opened by path (XON/XOFF kept) rather than inherited
    };
    const Case cases[] = {
        {"caller end never reads", "", 1 << 20, false},
        // The key after XOFF shows the tty has taken the XOFF (it never reaches the door).
        {"caller sent XOFF to a device", "\x13k", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualClock clock;
        test::PtyPair pty;
        std::unique_ptr<StreamLine> opened;
        if (c.device)
            opened = std::make_unique<DeviceLine>(clock, pty.slavePath());
        else
            opened = std::make_unique<DescriptorLine>(clock, pty.slave(), pty.slave());
        StreamLine& line = *opened;
        int16_t word = 0;
        ASSERT_TRUE(line.Open(1, word, true));
        if (!c.callerSends.empty()) {
            pty.WriteMaster(c.callerSends);
            EXPECT_EQ(ReadLine(clock, line, 1), "k");
        }
        int64_t start = clock.NowMs();
        line.Write(std::string(c.bytes, 'y'));
        EXPECT_GE(clock.NowMs() - start, StreamLine::kWriteStallLimitMs);
        // The stall limit starts again whenever the line takes a byte, and a pty's buffers
        // sometimes take a few more after the first wait: allow for one such restart.
        EXPECT_LE(clock.NowMs() - start, 2 * StreamLine::kWriteStallLimitMs);
        EXPECT_TRUE(line.TakeCarrierNotice());
        EXPECT_TRUE(line.CarrierLost());
        EXPECT_LT(pty.DrainMaster().size(), c.bytes);
    }
}

// The BBS may share the open file of the line it hands over: its flags stay as they were,
// also while the door reads, and while a write waits for room.
TEST(SerialLine, HandedOverLineKeepsTheSharedFileFlags) {
    test::ManualClock clock;
    test::PtyPair pty;
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    struct Case {
        std::string_view name;
        int inFd, outFd, callerIn, callerOut;
    };
    const Case cases[] = {
        {"pty", pty.slave(), pty.slave(), pty.master(), pty.master()},
        {"pipes", in[0], out[1], in[1], out[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int inFlags = ::fcntl(c.inFd, F_GETFL), outFlags = ::fcntl(c.outFd, F_GETFL);
        bool changed = false;
        int waits = 0;
        clock.onWait = [&] {
            ++waits;
            changed = changed || ::fcntl(c.inFd, F_GETFL) != inFlags || ::fcntl(c.outFd, F_GETFL) != outFlags;
        };
        DescriptorLine line(clock, c.inFd, c.outFd);
        int16_t word = 0;
        ASSERT_TRUE(line.Open(1, word, true));
        ASSERT_EQ(::write(c.callerIn, "key", 3), 3);
        EXPECT_EQ(ReadLine(clock, line, 3), "key");
        line.Write("echo");
        EXPECT_EQ(ReadFd(c.callerOut, 4), "echo");
        // The caller stops reading: the write waits for room until the stall limit.
        line.Write(std::string(1 << 20, 'y'));
        EXPECT_TRUE(line.TakeCarrierNotice());
        EXPECT_GE(waits, 1) << "the write waited for room";
        EXPECT_FALSE(changed) << "flags changed while the line was in use";
        EXPECT_EQ(::fcntl(c.inFd, F_GETFL), inFlags);
        EXPECT_EQ(::fcntl(c.outFd, F_GETFL), outFlags);
        EXPECT_FALSE(inFlags & O_NONBLOCK);
        clock.onWait = nullptr;
    }
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
}

// What one look found holds until the door next waits or a moment passes; a key that came
// meanwhile is read then, by a loop that waits and by one that never does.
TEST(SerialLine, KeyAfterALookIsReadAfterTheNextWaitOrAMoment) {
    for (bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "the door waits" : "the door never waits");
        test::ManualClock clock;
        test::PtyPair pty;
        DescriptorLine line(clock, pty.slave(), pty.slave());
        int16_t word = 0;
        ASSERT_TRUE(line.Open(1, word, true));
        EXPECT_FALSE(line.DataWaiting());
        pty.WriteMaster("k");
        ASSERT_TRUE(Readable(pty.slave(), 2000));
        if (waits) {
            pollfd p{line.PollFd(), POLLIN, 0};
            clock.WaitReadable({&p, 1}, clock.NowMs() + 1000);
        } else {
            clock.Advance(StreamLine::kLookTrustMs);
        }
        EXPECT_TRUE(line.DataWaiting());
        EXPECT_EQ(line.ReadByte(), 'k');
        EXPECT_FALSE(line.CarrierLost());
    }
}

// A look that read keys holds while they last, however long the door takes over them: what
// came behind them (another key, the caller's hang-up) is heard once they are taken, at once.
TEST(SerialLine, KeysALookReadAreTakenBeforeWhatCameBehindThem) {
    test::ManualClock clock;
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    DescriptorLine line(clock, sv[0], sv[0]);
    int16_t word = 0;
    ASSERT_TRUE(line.Open(1, word, true));
    ASSERT_EQ(::write(sv[1], "ab", 2), 2);
    ASSERT_TRUE(Readable(sv[0], 2000));
    EXPECT_FALSE(line.CarrierLost());  // the look: both keys read
    ASSERT_EQ(::write(sv[1], "c", 1), 1);
    ::close(sv[1]);  // the caller hangs up behind them
    ASSERT_TRUE(Readable(sv[0], 2000));
    clock.Advance(StreamLine::kLookTrustMs * 10);
    for (const char key : "ab"sv) {
        EXPECT_FALSE(line.CarrierLost());
        EXPECT_TRUE(line.DataWaiting());
        EXPECT_EQ(line.ReadByte(), key);
    }
    EXPECT_FALSE(line.CarrierLost()) << "the key behind them is still to come";
    EXPECT_EQ(line.ReadByte(), 'c');
    EXPECT_TRUE(line.CarrierLost());
    EXPECT_TRUE(line.TakeCarrierNotice());
    ::close(sv[0]);
}

TEST(SerialLine, PipesEndAtEndOfFileAndABrokenPipeDoesNotKillTheDoor) {
    InstallSignalHandlers();
    test::ManualClock clock;
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    DescriptorLine line(clock, in[0], out[1]);
    int16_t word = 0;
    ASSERT_TRUE(line.Open(1, word, true));
    ASSERT_EQ(::write(in[1], "q", 1), 1);
    line.Write("menu");
    EXPECT_EQ(ReadFd(out[0], 4), "menu");
    EXPECT_EQ(line.ReadByte(), 'q');
    ::close(out[0]);
    line.Write("more");  // EPIPE, and SIGPIPE must not end the process
    EXPECT_TRUE(line.TakeCarrierNotice());
    line.Close();
    // The inherited descriptors stay open after a close.
    EXPECT_GE(::fcntl(in[0], F_GETFD), 0);
    ASSERT_TRUE(line.Open(1, word, true));
    ::close(in[1]);
    EXPECT_TRUE(line.CarrierLost());
    line.Close();
    ::close(in[0]);
    ::close(out[1]);
}

class HangupSignal : public ::testing::Test {
protected:
    void SetUp() override {
        sigaction(SIGHUP, nullptr, &oldHup_);
        sigaction(SIGTERM, nullptr, &oldTerm_);
        sigaction(SIGINT, nullptr, &oldInt_);
        InstallSignalHandlers();
        ResetHangupSignal();
    }
    void TearDown() override {
        ResetHangupSignal();
        sigaction(SIGHUP, &oldHup_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGINT, &oldInt_, nullptr);
    }
    struct sigaction oldHup_ {}, oldTerm_ {}, oldInt_ {};
};

// SIGINT too: only someone outside sends it, and it must not end the door unwritten.
TEST_F(HangupSignal, TheBbsHangupSignalIsCarrierLoss) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        ResetHangupSignal();
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        ASSERT_NE(now.sa_handler, SIG_DFL) << "the signal would end the process";
        test::ManualClock clock;
        test::PtyPair pty;
        DescriptorLine line(clock, pty.slave(), pty.slave());
        int16_t word = 0;
        ASSERT_TRUE(line.Open(1, word, true));
        EXPECT_FALSE(Readable(line.PollFd(), 0));
        ::raise(sig);
        EXPECT_TRUE(HangupSignalled());
        EXPECT_TRUE(Readable(HangupWakeFd(), 0)) << "a wait in poll() wakes";
        EXPECT_TRUE(line.CarrierLost());
        EXPECT_TRUE(line.TakeCarrierNotice());
        line.Write("gone");
        EXPECT_EQ(pty.DrainMaster(), "");
    }
}

// A stop signal that lands after a loop's own look and before its wait: the wait leaves the
// signal's descriptor out once it has come, so a loop that has yet to act on it asks the
// wait to return at once; any other wait sleeps on to its deadline, as before.
TEST_F(HangupSignal, AWaitForALoopThatActsOnTheSignalReturnsAtOnce) {
    test::ConsoleDoor d;
    ::raise(SIGTERM);
    ASSERT_TRUE(HangupSignalled());
    const int64_t start = d.clock.NowMs();
    const Woken woken = Wait(d.door, WaitFor{.stopSignal = true, .deadlineMs = start + 10000});
    EXPECT_TRUE(woken.hangup);
    EXPECT_EQ(d.clock.NowMs(), start) << "slept with the signal already in";
    const Woken later = Wait(d.door, WaitFor{.deadlineMs = start + 10000});
    EXPECT_FALSE(later.hangup);
    EXPECT_EQ(d.clock.NowMs(), start + 10000);
}

// A connected loopback TCP pair: the door's end and the caller's telnet client.
struct TcpPair {
    int door{-1}, client{-1};
    TcpPair() {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), len);
        ::listen(listener, 1);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(client, reinterpret_cast<sockaddr*>(&addr), len);
        door = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~TcpPair() {
        if (door >= 0) ::close(door);
        if (client >= 0) ::close(client);
    }
    void Send(std::string_view bytes) const { ASSERT_EQ(::write(client, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
};

// A line the door connects to: one connection, kept across a close and re-open (the idle
// refresh), telnet auto off on loopback, the caller gone when the host closes it; a target
// nobody listens on names itself in the reason.
TEST(SerialLine, ConnectBackLineIsOneConnectionKeptAcrossReopens) {
    test::ManualClock clock;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), len), 0);
    ASSERT_EQ(::listen(listener, 2), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);

    TcpLine line(clock, "127.0.0.1", port);
    int16_t word = 0;
    ASSERT_TRUE(line.Open(1, word, true));
    EXPECT_EQ(word, kDriverSignature);
    const int host = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(host, 0);
    EXPECT_FALSE(line.speaksTelnet());
    EXPECT_FALSE(::fcntl(line.socket(), F_GETFD) & FD_CLOEXEC) << "a door the menu runs inherits it";
    line.Close();
    ASSERT_TRUE(line.Open(1, word, false));
    pollfd second{listener, POLLIN, 0};
    EXPECT_EQ(::poll(&second, 1, 0), 0) << "no second connection";
    line.Write("hi");
    char buf[4] = {};
    ASSERT_EQ(::read(host, buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf), "hi");
    ::close(host);
    ASSERT_TRUE(AwaitInput(clock, line.PollFd(), 2000));
    EXPECT_TRUE(line.CarrierLost());
    ::close(listener);

    TcpLine refused(clock, "127.0.0.1", port);  // the port nobody listens on now
    EXPECT_FALSE(refused.Open(1, word, false));
    EXPECT_EQ(refused.problem(), "tcp:127.0.0.1:" + std::to_string(port) + ": Connection refused");
}

TEST(SerialLine, TcpSocketSpeaksTelnetWhenOn) {
    test::ManualClock clock;
    TcpPair tcp;
    ASSERT_GE(tcp.door, 0);
    DescriptorLine line(clock, tcp.door, tcp.door);
    line.UseSettings({.telnet = TelnetSetting::On});
    int16_t word = 0;
    ASSERT_TRUE(line.Open(1, word, true));
    EXPECT_TRUE(line.speaksTelnet());
    const std::string opening = TelnetFilter().Opening();
    EXPECT_EQ(ReadFd(tcp.client, opening.size()), opening);

    tcp.Send("\xff\xfd\x01" "2\r\n" "\xff\xfb\x27" "\xff\xff");
    EXPECT_EQ(ReadLine(clock, line, 3), "2\r\xff");
    EXPECT_EQ(ReadFd(tcp.client, 3), "\xff\xfe\x27");

    line.Write("a\xff" "b");
    EXPECT_EQ(ReadFd(tcp.client, 4), "a\xff\xff" "b");

    // Negotiation alone is no key; a re-open negotiates nothing again.
    line.Close();
    ASSERT_TRUE(line.Open(1, word, true));
    tcp.Send("\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"sv);
    ASSERT_TRUE(AwaitInput(clock, line.PollFd(), 2000));
    EXPECT_FALSE(line.DataWaiting());
    EXPECT_EQ(line.ReadByte(), -1);
    EXPECT_EQ(line.Terminal().columns, 80);
    EXPECT_EQ(line.Terminal().rows, 24);
    line.Write("z");
    EXPECT_EQ(ReadFd(tcp.client, 1), "z") << "nothing before the door's next byte";

    ::close(tcp.client);
    tcp.client = -1;
    ASSERT_TRUE(AwaitInput(clock, line.PollFd(), 2000));
    EXPECT_TRUE(line.CarrierLost());
    EXPECT_TRUE(line.TakeCarrierNotice());
}

// auto on a loopback peer (a BBS's bridge that handles telnet itself): 255 is data both
// ways until the peer itself negotiates; then the door opens and speaks telnet.
TEST(SerialLine, LoopbackPeerIsNoTelnetUntilItNegotiates) {
    test::ManualClock clock;
    TcpPair tcp;
    DescriptorLine line(clock, tcp.door, tcp.door);
    int16_t word = 0;
    ASSERT_TRUE(line.Open(1, word, true));
    EXPECT_FALSE(line.speaksTelnet());
    EXPECT_TRUE(PeerOnThisMachine(tcp.door));
    line.Write("\xff");
    EXPECT_EQ(ReadFd(tcp.client, 1), "\xff");
    tcp.Send("\xff" "a\r\n");
    EXPECT_EQ(ReadLine(clock, line, 4), "\xff" "a\r\n");

    tcp.Send("\xff\xfb\x18" "q");
    EXPECT_EQ(ReadLine(clock, line, 1), "q");
    EXPECT_TRUE(line.speaksTelnet());
    const std::string opening = TelnetFilter().Opening();
    EXPECT_EQ(ReadFd(tcp.client, opening.size() + 6), opening + "\xff\xfa\x18\x01\xff\xf0");
    line.Write("\xff");
    EXPECT_EQ(ReadFd(tcp.client, 2), "\xff\xff");
}

TEST(SerialLine, TelnetOffKeepsEveryByte) {
    test::ManualClock clock;
    TcpPair tcp;
    DescriptorLine line(clock, tcp.door, tcp.door);
    line.UseSettings({.telnet = TelnetSetting::Off});
    int16_t word = 0;
    ASSERT_TRUE(line.Open(1, word, true));
    tcp.Send("\xff\xfd\x01");
    EXPECT_EQ(ReadLine(clock, line, 3), "\xff\xfd\x01");
    EXPECT_FALSE(line.speaksTelnet());
}

TEST(SerialLine, ResetConnectionIsCarrierLoss) {
    test::ManualClock clock;
    TcpPair tcp;
    DescriptorLine line(clock, tcp.door, tcp.door);
    int16_t word = 0;
    ASSERT_TRUE(line.Open(1, word, true));
    linger hard{1, 0};
    ::setsockopt(tcp.client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(tcp.client);
    tcp.client = -1;
    ASSERT_TRUE(AwaitInput(clock, line.PollFd(), 2000));
    EXPECT_FALSE(line.DataWaiting());
    EXPECT_TRUE(line.TakeCarrierNotice());
}

// A line on one end of a local socket pair, opened, and the caller on the other end.
struct LocalSocketLine {
    LocalSocketLine() {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) ADD_FAILURE() << "socketpair";
        line.emplace(clock, sv[0], sv[0]);
        int16_t word = 0;
        EXPECT_TRUE(line->Open(1, word, true));
    }
    ~LocalSocketLine() {
        CloseDoorEnd();
        ::close(sv[1]);
    }
    // The door's end: the line closes, and so does its descriptor.
    void CloseDoorEnd() {
        if (sv[0] < 0) return;
        line->Close();
        ::close(sv[0]);
        sv[0] = -1;
    }
    void CallerSends(std::string_view bytes) {
        EXPECT_EQ(::send(sv[1], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    std::string CallerGets(std::size_t want) { return ReadFd(sv[1], want); }

    test::ManualClock clock;
    int sv[2]{-1, -1};
    std::optional<DescriptorLine> line;
};

TEST(SerialLine, LocalSocketIsNoTelnetLine) {
    LocalSocketLine s;
    EXPECT_FALSE(s.line->speaksTelnet());
    s.line->Write("\xff");
    EXPECT_EQ(s.CallerGets(1), "\xff");
}

// A write goes out as the line is at that moment: the caller's charset the probe sets (a
// glyph becomes UTF-8 from then on, and raw again when set back), and nothing at all once
// the output is abandoned.
TEST(SerialLine, AWriteFollowsTheCharsetTheProbeSetsAndAnAbandonedLineSendsNothing) {
    LocalSocketLine s;
    DescriptorLine& line = *s.line;
    EXPECT_EQ(line.WriteNow("\xc9"), SerialPort::WriteState::Sent);
    EXPECT_EQ(s.CallerGets(1), "\xc9");
    line.SetCallerUtf8(true);
    EXPECT_EQ(line.WriteNow("a\xc9"), SerialPort::WriteState::Sent);
    EXPECT_EQ(s.CallerGets(4), "a╔");
    line.SetCallerUtf8(false);
    line.WriteNow("\xc9");
    EXPECT_EQ(s.CallerGets(1), "\xc9");
    line.AbandonOutput(/*callerGone=*/false);
    EXPECT_EQ(line.WriteNow("x"), SerialPort::WriteState::Sent);
    EXPECT_FALSE(line.TakeCarrierNotice());
    s.CloseDoorEnd();
    EXPECT_EQ(s.CallerGets(1), "") << "the caller's end finds the line closed, and no x before it";
}

// The caller's keys are read as the probe leaves the line: a late cursor report it expects
// is taken out of them, and the UTF-8 it finds is decoded from then on, raw again when set back.
TEST(SerialLine, KeysFollowTheLateReportsAndTheCharsetTheProbeSets) {
    LocalSocketLine s;
    DescriptorLine& line = *s.line;
    s.CallerSends("a");
    EXPECT_EQ(ReadLine(s.clock, line, 1), "a");
    line.ExpectLateCursorReports(1);
    s.CallerSends("\x1b[5;7Rb");
    EXPECT_EQ(ReadLine(s.clock, line, 1), "b");
    line.SetCallerUtf8(true);
    s.CallerSends("\xc3\xa9");
    EXPECT_EQ(ReadLine(s.clock, line, 1), "\x82");
    line.SetCallerUtf8(false);
    s.CallerSends("\xc3");
    EXPECT_EQ(ReadLine(s.clock, line, 1), "\xc3");
}

// A UTF-8 caller: glyphs out as UTF-8 inside telnet, the caller's UTF-8 back as CP437 across
// reads, and a probe's late report taken out of the keys; the 255 of CP437 is no IAC.
TEST(SerialLine, Utf8CallerOverTelnet) {
    test::ManualClock clock;
    TcpPair tcp;
    DescriptorLine line(clock, tcp.door, tcp.door);
    line.UseSettings({.telnet = TelnetSetting::On, .charset = CharsetSetting::Utf8});
    int16_t word = 0;
    ASSERT_TRUE(line.Open(1, word, true));
    const std::string opening = TelnetFilter().Opening();
    EXPECT_EQ(ReadFd(tcp.client, opening.size()), opening);
    EXPECT_TRUE(line.Terminal().utf8);

    line.Write("\x1b[1;36m\xc9\xcd\xbb\xff\r\n");
    const std::string want = "\x1b[1;36m╔═╗\u00a0\r\n";
    EXPECT_EQ(ReadFd(tcp.client, want.size()), want);

    line.ExpectLateCursorReports(1);
    tcp.Send("\xc3");
    ASSERT_TRUE(AwaitInput(clock, line.PollFd(), 2000));
    EXPECT_FALSE(line.DataWaiting()) << "half a character is no key yet";
    tcp.Send("\xa9\x1b[3;");
    tcp.Send("4R\xe2\x82\xac" "k");
    EXPECT_EQ(ReadLine(clock, line, 3), "\x82?k");
}

// Sets HNGWRK_COM1 for one test and removes it afterwards.
struct Com1 {
    explicit Com1(const std::string& value) { ::setenv("HNGWRK_COM1", value.c_str(), 1); }
    ~Com1() { ::unsetenv("HNGWRK_COM1"); }
};

TEST(SystemSerialPort, DriverAnswersOnlyForAUsableLine) {
    test::PtyPair pty;
    test::TempDir dir;
    int file = ::open(dir.Write("notaline", "x").c_str(), O_RDWR);
    int closed = ::dup(file);
    ::close(closed);
    struct Case {
        std::string_view name;
        std::string com1;
        bool answers;
    };
    const Case cases[] = {
        {"inherited pty", "fd:" + std::to_string(pty.slave()), true},
        {"pty by path", pty.slavePath(), true},
        {"descriptor not open", "fd:" + std::to_string(closed), false},
        {"regular file", "fd:" + std::to_string(file), false},
        {"missing device", dir.File("ttyNONE"), false},
        {"malformed name", "fd:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Com1 env(c.com1);
        test::ManualClock clock;
        SystemSerialPort port(clock, ProcessEnv);
        port.AcceptPtysMadeBefore(kAnyPtyAge);  // this process made the pty after its start
        int16_t word = 77;
        EXPECT_EQ(port.Open(1, word, true), c.answers);
        EXPECT_EQ(word, c.answers ? 0x1954 : 0);
        EXPECT_EQ(port.IsOpen(), c.answers);
        EXPECT_EQ(port.PollFd() >= 0, c.answers);
    }
    ::close(file);
}

int64_t RealTimeNs(clockid_t clock = CLOCK_REALTIME) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

// A pty made after the door started has the number of one whose call ended: another
// caller's. Neither open mode takes it, and it is left as it was: no setting, no byte.
TEST(SystemSerialPort, APtyMadeAfterTheBoundIsAnotherCallersAndIsLeftAlone) {
    // A file's times come from the kernel's coarse clock, which may lag the precise one.
    const int64_t before = RealTimeNs(CLOCK_REALTIME_COARSE);
    test::PtyPair pty;
    termios was{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &was), 0);
    Com1 env(pty.slavePath());
    for (bool fossil : {true, false}) {
        SCOPED_TRACE(fossil ? "driver mode" : "direct mode");
        test::ManualClock clock;
        SystemSerialPort port(clock, ProcessEnv);
        port.AcceptPtysMadeBefore(before);
        int16_t word = 77;
        if (fossil) {
            EXPECT_FALSE(port.Open(1, word, true));
            EXPECT_EQ(word, 0);
        } else {
            try {
                port.Open(1, word, false);
                ADD_FAILURE() << "opened";
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.number, err::kDeviceUnavailable);
            }
        }
        EXPECT_FALSE(port.IsOpen());
        port.Write("x");
    }
    termios now{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &now), 0);
    EXPECT_EQ(std::memcmp(&was, &now, sizeof was), 0) << "the other caller's settings changed";
    EXPECT_EQ(pty.DrainMaster(), "");
    // Made before the bound, the same pty is the caller's.
    test::ManualClock clock;
    SystemSerialPort port(clock, ProcessEnv);
    port.AcceptPtysMadeBefore(RealTimeNs());
    int16_t word = 0;
    EXPECT_TRUE(port.Open(1, word, true));
}

// The age rule on its own, for the clock steps a test cannot make: a real-time clock stepped
// back after the caller's pty was made leaves the pty "made later than now"; such a pty cannot
// be told from the caller's and is taken, where one made after the bound on a steady clock is not.
TEST(SystemSerialPort, APtyMadeAfterTheBoundIsRefusedOnlyOnASteadyClock) {
    constexpr int64_t s = 1'000'000'000;
    constexpr int64_t bound = 1'000 * s;
    struct Case {
        const char* name;
        int64_t made, now;
        bool refused;
    };
    const Case cases[] = {
        {"made before the door started", bound - 1, bound + s, false},
        {"made after the door started", bound + s / 2, bound + s, true},
        {"made after, just now (the file's coarse clock)", bound + s + 10'000'000, bound + s, true},
        {"clock stepped back an hour since the pty was made", bound + s, bound - 3600 * s, false},
        {"clock stepped back a minute after the door started", bound + 30 * s, bound - 60 * s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PtyMadeAfterTheBound(c.made, bound, c.now), c.refused);
        EXPECT_FALSE(PtyMadeAfterTheBound(c.made, kAnyPtyAge, c.now));
    }
}

// The default bound: a process's start, as the line reads it, falls between the moment
// before its fork (less the tick it is rounded down to) and its first look.
TEST(SystemSerialPort, TheProcessStartIsReadOnTheRealTimeClock) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const int64_t beforeFork = RealTimeNs();
    const pid_t child = ::fork();
    if (child == 0) {
        const int64_t started = ThisProcessStartedAtNs();
        const int64_t seen = RealTimeNs();
        const int64_t both[2] = {started, seen};
        (void)!::write(pipeFds[1], both, sizeof both);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int64_t both[2] = {};
    ASSERT_EQ(::read(pipeFds[0], both, sizeof both), static_cast<ssize_t>(sizeof both));
    ::waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    const int64_t tickNs = 1'000'000'000 / ::sysconf(_SC_CLK_TCK);
    EXPECT_GE(both[0], beforeFork - tickNs - 1'000'000);
    EXPECT_LE(both[0], both[1]);
}

TEST(SystemSerialPort, DirectModeLineThatCannotOpenIsARunTimeError) {
    test::TempDir dir;
    struct Case {
        std::string_view name;
        std::string com1;
        int16_t number;
    };
    const Case cases[] = {
        {"no such device", dir.File("ttyNONE"), err::kFileNotFound},
        {"no permission", dir.Write("locked", ""), err::kPermissionDenied},
    };
    ::chmod(dir.File("locked").c_str(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.number == err::kPermissionDenied && ::geteuid() == 0) continue;  // root opens anything
        Com1 env(c.com1);
        test::ManualClock clock;
        SystemSerialPort port(clock, ProcessEnv);
        int16_t irq = 5;
        try {
            port.Open(1, irq, false);
            ADD_FAILURE() << "opened";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, c.number);
            EXPECT_EQ(e.location, loc::kSerialOpen);
        }
        EXPECT_EQ(irq, 5) << "the IRQ word is left alone in direct mode";
        EXPECT_FALSE(port.IsOpen());
    }
}

// The idle refresh of the time check is for a serial device the door opened by path; a pty
// (by path or handed over) and a socket have nothing to refresh: in the refresh windows the
// line stays open and watched, nothing waits, and a key typed then is read at once.
TEST(SystemSerialPort, APtyOrSocketIsNotRefreshedWhenIdle) {
    enum class Way { PtyByPath, PtyHandedOver, Socket };
    for (Way way : {Way::PtyByPath, Way::PtyHandedOver, Way::Socket}) {
        SCOPED_TRACE(static_cast<int>(way));
        int pair[2] = {-1, -1};
        if (way == Way::Socket) {
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        }
        test::DoorRig<test::LineKind::Pty> rig(
            {.ptyByPath = way == Way::PtyByPath,
             .com1 = way == Way::Socket ? "fd:" + std::to_string(pair[1]) : std::string()});
        test::ManualClock& clock = rig.clock;
        SystemSerialPort& port = rig.line.port;
        Door& door = rig.door;
        CallerRecord& rec = door.rec;
        rec.comPort = 1;
        rec.baudText = "38400";
        rec.inactivitySeconds = 240;
        rec.minutesRemaining = 60;
        rec.endOnCarrierLoss = 1;
        rec.cursorRow = rec.cursorCol = 1;
        OpenCallerLine(door);
        ASSERT_TRUE(port.IsOpen());
        door.carrierNoticeEnabled = true;
        if (way == Way::PtyByPath) rig.line.pty.CloseSlave();
        EXPECT_FALSE(port.RefreshesWhenIdle());
        auto typeKey = [&](std::string_view key) {
            if (way == Way::Socket) {
                ASSERT_EQ(write(pair[0], key.data(), key.size()), static_cast<ssize_t>(key.size()));
            } else {
                rig.line.pty.WriteMaster(key);
            }
        };

        int32_t lastKey = SecondsOfDay(door) - 50;
        EXPECT_EQ(SecondsUntilWatchDue(door, lastKey), 191) << "no wake-up for a window";
        for (int idle : {50, 53, 110, 115}) {
            lastKey = SecondsOfDay(door) - idle;
            const int64_t before = clock.NowMs();
            TimeCheck(door, lastKey);
            EXPECT_EQ(clock.NowMs(), before) << "nothing waited at idle " << idle;
            EXPECT_TRUE(port.IsOpen());
            EXPECT_TRUE(door.carrierNoticeEnabled);
        }
        typeKey("y");
        EXPECT_EQ(ReadLine(clock, port, 1), "y");
        EXPECT_EQ(rec.carrierLost, 0);
        if (pair[0] >= 0) close(pair[0]);
        if (pair[1] >= 0) close(pair[1]);
    }
}

}  // namespace
}  // namespace hw
