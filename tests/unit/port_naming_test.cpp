/*
 * Tables of cases check how a port number, driver mode and the HNGWRK_COM<n> variables together
 * decide which line the door talks to. ResolvePortName and LineUsesStandardIo look variables up
 * through ProcessEnv, so those tests change the real environment of the test process and clear it
 * before each row. PortEnv surrounds them, saving what was set beforehand and restoring it at the
 * end. Parsing of a line's name is tested apart from the environment, together with the name given
 * back for it.
 */
#include "kit/serial/port_naming.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

extern char** environ;

namespace hw {
namespace {

using Kind = LineAddress::Kind;

// Removes every HNGWRK_COM<n> for the test and puts the old values back afterwards.
class PortEnv : public ::testing::Test {
protected:
    // The names are collected first and removed in a second loop, because unsetenv changes the
    // environ array that the first loop is walking.
    void SetUp() override {
        for (char** e = environ; e && *e; ++e)
            if (std::strncmp(*e, "HNGWRK_COM", 10) == 0) saved_.emplace_back(*e);
        for (const std::string& entry : saved_) unsetenv(entry.substr(0, entry.find('=')).c_str());
    }
    // Clearing comes first, so a variable that a test set but that did not exist before is not
    // left behind. Each saved entry is split at its first equals sign, which keeps later ones as
    // part of the value.
    void TearDown() override {
        Clear();
        for (const std::string& entry : saved_) {
            std::size_t eq = entry.find('=');
            setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
        }
    }
    // Covers numbers 0 to 20. A row that sets a variable for a higher port would leak it into the
    // rows after it.
    void Clear() {
        for (int n = 0; n <= 20; ++n) unsetenv(("HNGWRK_COM" + std::to_string(n)).c_str());
    }
    // Whole "NAME=value" entries, copied because the environment's own strings may not outlast the
    // removal.
    std::vector<std::string> saved_;
};

struct NameCase {
    std::string_view name;
    int16_t port;
    bool fossil;
    const char* env;  ///< HNGWRK_COM<port>, or null for unset
    LineAddress want;
};

// The rows fix the precedence: a non-empty variable wins over driver mode, and driver mode over
// the port number. A malformed "fd:x" yields no line rather than falling back to standard
// input/output, while an empty value does fall back.
const NameCase kNameCases[] = {
    {"direct port 1 is ttyS0", 1, false, nullptr, {Kind::Device, -1, "/dev/ttyS0"}},
    {"direct port 4 is ttyS3", 4, false, nullptr, {Kind::Device, -1, "/dev/ttyS3"}},
    {"base address 2F8 is ttyS1", 0x2F8, false, nullptr, {Kind::Device, -1, "/dev/ttyS1"}},
    {"base address 3E8 is ttyS2", 0x3E8, false, nullptr, {Kind::Device, -1, "/dev/ttyS2"}},
    {"port 0 names no device", 0, false, nullptr, {}},
    {"an unknown address names no device", 0x400, false, nullptr, {}},
    {"driver mode is standard input/output", 1, true, nullptr, {Kind::StandardIo, -1, ""}},
    {"environment names a device", 2, false, "/dev/ttyUSB0", {Kind::Device, -1, "/dev/ttyUSB0"}},
    {"environment names a descriptor", 1, false, "fd:7", {Kind::Descriptor, 7, ""}},
    {"environment overrides driver mode", 1, true, "fd:5", {Kind::Descriptor, 5, ""}},
    {"driver mode with a path", 3, true, "/dev/pts/9", {Kind::Device, -1, "/dev/pts/9"}},
    {"a malformed descriptor names nothing", 1, true, "fd:x", {}},
    {"an empty value is as unset", 1, true, "", {Kind::StandardIo, -1, ""}},
};

TEST_F(PortEnv, ResolvesThePortToItsLine) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.name);
        Clear();
        // A null leaves the variable unset, whereas "" sets it to an empty value; the table has
        // rows for both.
        if (c.env) setenv(("HNGWRK_COM" + std::to_string(c.port)).c_str(), c.env, 1);
        LineAddress got = ResolvePortName(c.port, c.fossil, ProcessEnv);
        EXPECT_EQ(got.kind, c.want.kind);
        EXPECT_EQ(got.fd, c.want.fd);
        EXPECT_EQ(got.path, c.want.path);
    }
}

// A line the door connects to: HOST:PORT after "tcp:", an IPv6 address in brackets; the
// sysop's name of it back.
TEST(LineName, TcpTargets) {
    struct Case {
        const char* value;
        Kind kind;
        const char* host;
        int port;
        const char* name;
    };
    // Port 65535 is accepted, 0 and 65536 are not. The prefix is matched in either letter case and
    // given back in lower case. Brackets around an IPv6 host are dropped from the path and put
    // back in the name, where they keep the host's colons apart from the port's.
    const Case cases[] = {
        {"tcp:127.0.0.1:2323", Kind::Tcp, "127.0.0.1", 2323, "tcp:127.0.0.1:2323"},
        {"TCP:localhost:23", Kind::Tcp, "localhost", 23, "tcp:localhost:23"},
        {"tcp:[::1]:65535", Kind::Tcp, "::1", 65535, "tcp:[::1]:65535"},
        {"tcp:host:0", Kind::None, "", 0, "no line"},
        {"tcp:host:65536", Kind::None, "", 0, "no line"},
        {"tcp:host:x", Kind::None, "", 0, "no line"},
        {"tcp::23", Kind::None, "", 0, "no line"},
        {"tcp:nohost", Kind::None, "", 0, "no line"},
        {"tcp:a b:23", Kind::None, "", 0, "no line"},
        {"fd:7", Kind::Descriptor, "", 0, "fd:7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const LineAddress a = ParseLineName(c.value);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.path, c.host);
        // The fd row has neither host nor port, so its number 7 is checked through the name alone.
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(LineName(a), c.name);
    }
}

struct StdioCase {
    std::string_view name;
    std::vector<std::string> args;
    const char* com1;
    const char* com2;
    bool want;
};

TEST_F(PortEnv, StandardIoIsTheLineOnlyInDriverModeWithNoOtherLineNamed) {
    // "/FD" counts as a switch even behind another one, as in "/5/FD", but not as the start of a
    // directory name, as in "/srv/fdoors".
    const StdioCase cases[] = {
        {"driver switch", {"DOOR.CFG", "/FD"}, nullptr, nullptr, true},
        {"lower-case switch", {"door.cfg", "/fd"}, nullptr, nullptr, true},
        {"switch inside a word", {"DOOR.CFG", "/5/FD"}, nullptr, nullptr, true},
        {"direct mode", {"DOOR.CFG", "/5"}, nullptr, nullptr, false},
        {"no arguments", {}, nullptr, nullptr, false},
        {"local test mode", {"LOCAL", "/FD"}, nullptr, nullptr, false},
        {"another port names a device", {"DOOR.CFG", "/FD"}, nullptr, "/dev/ttyS1", false},
        {"a descriptor other than 0 or 1", {"DOOR.CFG", "/FD"}, "fd:3", nullptr, false},
        {"fd:0 is standard input", {"DOOR.CFG", "/FD"}, "fd:0", nullptr, true},
        {"/fd inside the configuration path", {"/srv/fdoors/DOOR.CFG"}, nullptr, nullptr, false},
        {"/fd in the path and as a switch", {"/srv/fdoors/DOOR.CFG", "/FD"}, nullptr, nullptr, true},
    };
    for (const StdioCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        if (c.com1) setenv("HNGWRK_COM1", c.com1, 1);
        if (c.com2) setenv("HNGWRK_COM2", c.com2, 1);
        EXPECT_EQ(LineUsesStandardIo(c.args, ProcessEnv), c.want);
    }
}

}  // namespace
}  // namespace hw
