// Straight from the host, through the real lhall: the drop file named on the command line
// (CHAIN.TXT, BBSDEV.DRP, a BBSDEV.DRP that is refused, BBSDEV_DRP on a socket) and a line
// the door connects to, a loopback listener of the test's own standing in for a host's
// connect-back port, in both its forms.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/door_harness.h"
#include "tests/support/fixture_files.h"
#include "tests/support/temp_dir.h"

namespace hw::e2e {
namespace {

constexpr std::string_view kPrompt = "WHICH?(Q to quit)";

using test::Fixture;

// BBSDEV.DRP for a caller on a socket inherited as descriptor 7, logging off in two hours.
std::string BbsdevDrp(std::string_view width = "132") {
    char logoff[32];
    const std::time_t t = std::time(nullptr) + 2 * 3600;
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(logoff, sizeof logoff, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return CrLfLines({"1.0", "socket", "7", "Jane Roe", "u-1", std::string(width), "50", "Y", "N", "",
                      logoff, "UTF-8", "en", "Host 1.0", "Lantern Point", "Sam Sysop", "50", "3", "N"});
}

// A loopback listener standing in for a host's connect-back port.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(fd_, 1), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener() {
        if (peer_ >= 0) ::close(peer_);
        if (fd_ >= 0) ::close(fd_);
    }
    std::string Target() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
    // While the door runs: takes the door's connection once it comes, then what it sends.
    bool Received(std::string_view text) {
        if (peer_ < 0) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return false;
            peer_ = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (peer_ < 0) return false;
        }
        char buf[4096];
        for (ssize_t n; (n = ::read(peer_, buf, sizeof buf)) > 0;) bytes_.append(buf, static_cast<size_t>(n));
        return bytes_.find(text) != std::string::npos;
    }
    void Send(std::string_view bytes) { ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    void Hangup() {
        ::close(peer_);
        peer_ = -1;
    }
    const std::string& bytes() const { return bytes_; }

private:
    int fd_{-1};
    int peer_{-1};
    int port_{0};
    std::string bytes_;
};

class FromTheHost : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("LHALL.CFG", "Lanternhall\r\naccess\r\nlist\r\nfile\r\n1\r\nJANE ROE\r\n");
        dir.Write("LHALL.DAT", "Date\r\ndate\r\n");
    }
    test::TempDir dir;
};

// The connect-back line in both its forms: the caller's menu comes on the connection, Q ends
// the door, and DOOR32.SYS is left as the host wrote it.
TEST_F(FromTheHost, ALineTheDoorConnectsToInBothForms) {
    const std::string door32 = CrLfLines({"2", "-1", "38400", "Host", "1", "Jane Roe", "JR", "50", "60", "1", "1"});
    for (bool onCommandLine : {true, false}) {
        SCOPED_TRACE(onCommandLine ? "--line=" : "HNGWRK_COM1");
        dir.Write("DOOR32.SYS", door32);
        Listener host;
        DoorOptions options{{dir.File("DOOR32.SYS")}, false, {}};
        if (onCommandLine) options.args.push_back("--line=" + host.Target());
        else options.env["HNGWRK_COM1"] = host.Target();
        DoorRun door(dir.path(), options);
        ASSERT_TRUE(door.WaitForOutside([&] { return host.Received(kPrompt); })) << host.bytes() << door.local().Text();
        EXPECT_NE(host.bytes().find(" 1 Date"), std::string::npos);
        // The sysop's terminal is the console: the caller is not on standard input/output.
        ASSERT_TRUE(door.WaitForLocal("Jane Roe")) << door.local().Text();
        host.Send("Q\r");
        EXPECT_EQ(door.WaitExit(), 0) << door.local().Text();
        EXPECT_EQ(dir.Read("DOOR32.SYS"), door32);
        EXPECT_FALSE(std::filesystem::exists(dir.File("HNGWRK.ERR")));
    }
}

TEST_F(FromTheHost, TheHostClosingTheConnectionEndsTheDoor) {
    WriteDoorFiles(dir.path(), DoorSysLines());
    Listener host;
    DoorRun door(dir.path(), DoorOptions{{"DOOR.CFG", "--line=" + host.Target()}, false, {}});
    ASSERT_TRUE(door.WaitForOutside([&] { return host.Received(kPrompt); })) << door.local().Text();
    host.Hangup();
    EXPECT_EQ(door.WaitExit(), 0) << door.local().Text();
    // Ended as at carrier loss: the drop file is written back.
    EXPECT_NE(dir.Read("DOOR.SYS"), CrLfLines(DoorSysLines()));
}

// Nobody listening: the line does not open (error 68), and the sysop's screen names the target.
TEST_F(FromTheHost, ALineThatGivesNoConnectionIsDeviceUnavailable) {
    std::string target;
    {
        Listener gone;
        target = gone.Target();
    }
    dir.Write("DOOR32.SYS", CrLfLines({"2", "-1", "38400", "Host", "1", "Jane Roe", "JR", "50", "60", "1", "1"}));
    DoorRun door(dir.path(), DoorOptions{{dir.File("DOOR32.SYS"), "--line=" + target}, false, {}});
    ASSERT_TRUE(door.WaitForLocal(target + ": Connection refused")) << door.local().Text();
    EXPECT_TRUE(door.local().Contains("Device unavailable"));
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_NE(dir.Read("HNGWRK.ERR").find("ERROR #  68"), std::string::npos);
}

TEST_F(FromTheHost, ChainTxtNamedOnTheCommandLine) {
    // A host that writes port 0 for a network caller; the caller on the harness's line.
    std::string chain = Fixture("chain_txt/remote_caller_crlf.txt");
    dir.Write("chain.txt", chain);
    DoorRun door(dir.path(), {dir.File("chain.txt")});
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text() << door.local().Text();
    ASSERT_TRUE(door.WaitForLocal("Jane Roe")) << door.local().Text();
    door.TypeCaller("Q\r");
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(dir.Read("chain.txt"), chain) << "CHAIN.TXT is never written back";
}

// BBSDEV_DRP and no argument, the caller on the socket its lines 2-3 name; the drop file's
// UTF-8 reaches the caller's screen as UTF-8 with no setting and no probe.
TEST_F(FromTheHost, BbsdevDrpFromTheEnvironmentOnASocket) {
    const std::string drp = BbsdevDrp();
    dir.Write("node3.drp", drp);
    dir.Write("LHALL.DAT", "\xc9\xcd\xbb box\r\ndate\r\n");
    DoorOptions options{{}, false, {{"BBSDEV_DRP", dir.File("node3.drp")}}};
    options.socketAs = 7;
    DoorRun door(dir.path(), options);
    ASSERT_TRUE(door.WaitForCaller(kPrompt)) << door.caller().Text() << door.local().Text();
    EXPECT_NE(door.callerBytes().find("\u2554\u2550\u2557 box"), std::string::npos) << door.callerBytes();
    door.TypeCaller("Q\r");
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_EQ(dir.Read("node3.drp"), drp);
}

TEST_F(FromTheHost, ARefusedBbsdevDrpNamesItsLine) {
    dir.Write("BBSDEV.DRP", BbsdevDrp("0"));
    DoorRun door(dir.path(), {dir.File("BBSDEV.DRP")});
    ASSERT_TRUE(door.WaitForLocal("BBSDEV.DRP line 6: a width of 0")) << door.local().Text();
    EXPECT_EQ(door.WaitExit(), 0);
    EXPECT_NE(dir.Read("HNGWRK.ERR").find("ERROR #  5 "), std::string::npos) << dir.Read("HNGWRK.ERR");
    EXPECT_EQ(door.callerBytes(), "") << "the caller's line is never opened";
}

}  // namespace
}  // namespace hw::e2e
