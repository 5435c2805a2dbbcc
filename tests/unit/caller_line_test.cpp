// caller_line_test — which descriptors count as a line the BBS handed over, the choice of a
// DOOR32.SYS caller's line, and the plan the process wiring makes before start-up.
#include "kit/serial/caller_line.h"
#include "kit/process/line_plan.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>

#include "tests/support/pty_pair.h"
#include "tests/support/temp_dir.h"

namespace hw {
namespace {

using Kind = LineAddress::Kind;

// The map is copied into the returned function, so the lookup stays valid after the caller's map
// is gone. A name that is not in the map gives an empty string, the same as a variable set to
// nothing.
EnvLookup Env(std::map<std::string, std::string> vars) {
    return [vars](std::string_view name) {
        auto it = vars.find(std::string(name));
        return it == vars.end() ? std::string() : it->second;
    };
}

// One descriptor of each sort that the line checks must tell apart. The object owns all of them
// but closed, which is only a number, so it must outlive the checks that use them.
struct Fds {
    int pair[2]{-1, -1};
    int listening{-1};
    int pipeEnds[2]{-1, -1};
    int file{-1};
    int closed{-1};
    Fds(const test::TempDir& dir) {
        socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
        listening = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        // The port stays 0, so the system picks a free one and test runs side by side do not
        // collide.
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listening, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listening, 1);
        pipe(pipeEnds);
        file = open(dir.Write("plain.txt", "x").c_str(), O_RDONLY);
        // dup followed by close gives a number that was valid a moment ago and is open no longer.
        // It is taken last because a descriptor opened afterwards may get the same number; a test
        // that needs more descriptors should open them before its Fds, as the pty is below.
        closed = dup(file);
        close(closed);
    }
    ~Fds() {
        // closed is left out: its number may belong to something else by now.
        for (int fd : {pair[0], pair[1], listening, pipeEnds[0], pipeEnds[1], file})
            if (fd >= 0) close(fd);
    }
};

TEST(CallerLine, OnlyConnectedSocketsAndTerminalsAboveTwoAreInheritedLines) {
    test::TempDir dir;
    test::PtyPair pty;
    Fds fds(dir);
    // The listening socket shows that being a socket is not enough, it must be connected too.
    // Descriptors 0 and 2 are refused by their number, so these cases hold even when the tests are
    // run from a terminal.
    const std::pair<const char*, std::pair<int, bool>> cases[] = {
        {"connected socket", {fds.pair[0], true}},
        {"pty", {pty.slave(), true}},
        {"listening socket", {fds.listening, false}},
        {"pipe", {fds.pipeEnds[0], false}},
        {"plain file", {fds.file, false}},
        {"closed descriptor", {fds.closed, false}},
        {"standard input", {0, false}},
        {"standard error", {2, false}},
        {"-1", {-1, false}},
    };
    for (const auto& [name, c] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(InheritedCallerDescriptor(c.first), c.second);
    }
}

TEST(CallerLine, Door32LineIsTheNamedLineElseTheHandleElseStandardIo) {
    test::TempDir dir;
    Fds fds(dir);
    struct Case {
        const char* name;
        int32_t handle;
        std::map<std::string, std::string> env;
        LineAddress want;
    };
    // The order of choice is HNGWRK_COM1, then the handle if it is a live line, then standard
    // input/output, whose address carries -1 and no path. The port number case relies on
    // descriptor 23 not being an open socket or terminal in the test process.
    const Case cases[] = {
        {"HNGWRK_COM1 wins over a live handle", fds.pair[0], {{"HNGWRK_COM1", "/dev/ttyUSB0"}},
         {Kind::Device, -1, "/dev/ttyUSB0"}},
        {"HNGWRK_COM1 as a descriptor", -1, {{"HNGWRK_COM1", "fd:9"}}, {Kind::Descriptor, 9, ""}},
        {"a connected socket", fds.pair[0], {}, {Kind::Descriptor, fds.pair[0], ""}},
        {"-1", -1, {}, {Kind::StandardIo, -1, ""}},
        {"0", 0, {}, {Kind::StandardIo, -1, ""}},
        {"a descriptor that is not open", fds.closed, {}, {Kind::StandardIo, -1, ""}},
        {"a TCP port number", 23, {}, {Kind::StandardIo, -1, ""}},
        {"a pipe", fds.pipeEnds[0], {}, {Kind::StandardIo, -1, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallerLineChoice got = ChooseDoor32Line(c.handle, Env(c.env));
        EXPECT_EQ(got.address, c.want);
        // The choice must come with a reason in every case, also when it falls back to standard
        // input/output.
        EXPECT_FALSE(got.why.empty());
    }
}

TEST(CallerLine, PlanFollowsTheDropFile) {
    test::TempDir dir;
    Fds fds(dir);
    const std::string handle = std::to_string(fds.pair[0]);
    // The handle on the second line is a socket of this very process, so the plan finds it open.
    // The file is written in small letters while the configuration names DOOR32.SYS, so the lookup
    // must not depend on the case of the letters.
    dir.Write("door32.sys", "2\r\n" + handle + "\r\n38400\r\n");
    dir.Write("d32.cfg", dir.File("DOOR32.SYS") + "\r\nBBS\r\nSAM\r\nSYSOP\r\n");
    dir.Write("nofile.cfg", dir.File("sub/DOOR32.SYS") + "\r\nBBS\r\nSAM\r\nSYSOP\r\n");
    // No DOOR.SYS is ever written, yet its cases expect no address for port one, whereas an absent
    // DOOR32.SYS gives standard input/output.
    dir.Write("doorsys.cfg", dir.File("DOOR.SYS") + "\r\nBBS\r\nSAM\r\nSYSOP\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        // No value means that the plan names no line for port one, which is not the same as naming
        // standard input/output. The flag below is therefore checked by itself: with fd:0 or /FD
        // it is true although portOne is empty.
        std::optional<LineAddress> portOne;
        bool onStandardIo;
    };
    const Case cases[] = {
        {"DOOR32.SYS with a live socket", {dir.File("d32.cfg")}, {},
         LineAddress{Kind::Descriptor, fds.pair[0], ""}, false},
        {"the same under /FD", {dir.File("d32.cfg"), "/FD"}, {},
         LineAddress{Kind::Descriptor, fds.pair[0], ""}, false},
        {"DOOR32.SYS not there: standard input/output", {dir.File("nofile.cfg")}, {},
         LineAddress{Kind::StandardIo, -1, ""}, true},
        {"HNGWRK_COM1 set: the usual naming", {dir.File("d32.cfg")}, {{"HNGWRK_COM1", "fd:0"}},
         std::nullopt, true},
        {"DOOR.SYS under /FD", {dir.File("doorsys.cfg"), "/FD"}, {}, std::nullopt, true},
        {"DOOR.SYS direct", {dir.File("doorsys.cfg")}, {}, std::nullopt, false},
        {"LOCAL", {"LOCAL"}, {}, std::nullopt, false},
        {"a configuration that is not there", {dir.File("missing.cfg")}, {}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinePlan plan = PlanCallerLine(c.args, Env(c.env));
        EXPECT_EQ(plan.portOne, c.portOne);
        EXPECT_EQ(plan.callerOnStandardIo, c.onStandardIo);
    }
}

}  // namespace
}  // namespace hw
