#include "kit/serial/telnet.h"

#include <gtest/gtest.h>

using namespace std::string_view_literals;

namespace hw {
namespace {

struct FilterCase {
    std::string_view name;
    std::string_view in;
    std::string_view data;
    std::string_view replies;
};

// Raw bytes as a client sends them; \xff is IAC.
const FilterCase kFilterCases[] = {
    {"plain keys pass", "2\r", "2\r", ""},
    {"CR LF is one CR", "yes\r\nno\r\n", "yes\rno\r", ""},
    {"CR NUL is one CR", "a\r\0b"sv, "a\rb", ""},
    {"CR then other byte keeps both", "\rx", "\rx", ""},
    {"LF without CR stays", "\n", "\n", ""},
    {"IAC IAC is a data 255", "a\xff\xff" "b", "a\xff" "b", ""},
    {"DO ECHO is agreed", "\xff\xfd\x01", "", "\xff\xfb\x01"},
    {"DO SGA and DO BINARY are agreed", "\xff\xfd\x03\xff\xfd\x00"sv, "", "\xff\xfb\x03\xff\xfb\x00"sv},
    {"DO of an unknown option is refused", "\xff\xfd\x18", "", "\xff\xfc\x18"},
    {"DO of an option refused before is refused again, once per DO", "\xff\xfd\x05\xff\xfd\x05", "",
     "\xff\xfc\x05\xff\xfc\x05"},
    {"a repeated DO is not acknowledged again", "\xff\xfd\x01\xff\xfd\x01", "", "\xff\xfb\x01"},
    {"DONT of an option not in force is ignored", "\xff\xfe\x01", "", ""},
    {"DONT after DO is acknowledged", "\xff\xfd\x01\xff\xfe\x01", "", "\xff\xfb\x01\xff\xfc\x01"},
    {"WILL NAWS is accepted", "\xff\xfb\x1f", "", "\xff\xfd\x1f"},
    {"WILL of an unknown option is refused", "\xff\xfb\x27", "", "\xff\xfe\x27"},
    {"WILL TTYPE is accepted and the type asked for", "\xff\xfb\x18", "",
     "\xff\xfd\x18\xff\xfa\x18\x01\xff\xf0"},
    {"WONT after WILL is acknowledged", "\xff\xfb\x03\xff\xfc\x03", "", "\xff\xfd\x03\xff\xfe\x03"},
    {"WILL BINARY is accepted", "\xff\xfb\x00"sv, "", "\xff\xfd\x00"sv},
    {"WONT of an option not in force is ignored", "\xff\xfc\x03", "", ""},
    {"subnegotiation is skipped, IAC IAC inside too", "a\xff\xfa\x18\x00xterm\xff\xff\xff\xf0" "b"sv, "ab", ""},
    {"other commands are dropped", "a\xff\xf1" "b\xff\xf9" "c", "abc", ""},
    {"commands between keys", "1\xff\xfd\x01" "2", "12", "\xff\xfb\x01"},
};

TEST(TelnetFilter, TakesCommandsOutOfTheCallersBytes) {
    for (const FilterCase& c : kFilterCases) {
        SCOPED_TRACE(c.name);
        TelnetFilter whole;
        TelnetFilter::Result r = whole.Feed(c.in);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.replies, c.replies);
        // The same bytes one read at a time: state must carry across reads.
        TelnetFilter split;
        std::string data, replies;
        for (char b : c.in) {
            TelnetFilter::Result part = split.Feed(std::string_view(&b, 1));
            data += part.data;
            replies += part.replies;
        }
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(replies, c.replies);
    }
}

// The door's side of a whole conversation with a client, as a BSD-style client answers.
TEST(TelnetFilter, OpensAndSettlesWithoutLooping) {
    TelnetFilter f;
    EXPECT_EQ(f.Opening(),
              "\xff\xfb\x01\xff\xfb\x03\xff\xfd\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x1f\xff\xfd\x18"sv);
    EXPECT_EQ(f.Opening(), "") << "asked once: a re-open asks nothing";
    // Agreements to what the door asked are answered by nothing; the refusal of BINARY
    // from the client's side too.
    TelnetFilter::Result r = f.Feed(
        "\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfd\x00\xff\xfc\x00"
        "\xff\xfb\x1f\xff\xfa\x1f\x00\x78\x00\x19\xff\xf0"
        "\xff\xfb\x18"sv);
    EXPECT_EQ(r.data, "");
    EXPECT_EQ(r.replies, "\xff\xfa\x18\x01\xff\xf0"sv) << "only the terminal-type request";
    EXPECT_TRUE(f.doorDoes(telnet::kEcho));
    EXPECT_TRUE(f.doorDoes(telnet::kBinary));
    EXPECT_FALSE(f.clientDoes(telnet::kBinary));
    EXPECT_EQ(f.columns(), 120);
    EXPECT_EQ(f.rows(), 25);
    // The type, split across reads, with IAC IAC inside the window size that follows.
    r = f.Feed("\xff\xfa\x18\x00XTE"sv);
    r = f.Feed("RM-256COLOR\xff\xf0\xff\xfa\x1f\x00\xff\xff\x00\x30\xff\xf0" "k"sv);
    EXPECT_EQ(r.data, "k");
    EXPECT_EQ(r.replies, "");
    EXPECT_EQ(f.terminalType(), "XTERM-256COLOR");
    EXPECT_EQ(f.columns(), 255);
    EXPECT_EQ(f.rows(), 48);
    // A client that turns echo off and on again gets one answer each time, never a loop.
    r = f.Feed("\xff\xfe\x01\xff\xfe\x01\xff\xfd\x01\xff\xfd\x01"sv);
    EXPECT_EQ(r.replies, "\xff\xfc\x01\xff\xfb\x01"sv);
}

struct WatchCase {
    std::string_view name;
    std::string_view in;
    std::string_view data;
    bool speaking;
};

// A watching filter (telnet auto on a line that needs none yet): 255 stays data unless a
// negotiation follows it.
const WatchCase kWatchCases[] = {
    {"plain bytes, CR LF kept", "ab\r\n\r\0"sv, "ab\r\n\r\0"sv, false},
    {"a raw 255 and the byte after it", "\xff" "a\xff\xff" "b", "\xff" "a\xff\xff" "b", false},
    {"IAC and a command that is no negotiation", "\xff\xf1\xff\xfa" "x", "\xff\xf1\xff\xfa" "x", false},
    {"a negotiation switches telnet on", "a\xff\xfd\x01" "b\r\n\xff\xff", "ab\r\xff", true},
};

TEST(TelnetFilter, WatchingPassesBytesUntilThePeerNegotiates) {
    for (const WatchCase& c : kWatchCases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {c.in.size(), std::size_t{1}}) {
            TelnetFilter f(TelnetFilter::Mode::Watching);
            std::string data, replies;
            for (std::size_t at = 0; at < c.in.size(); at += piece) {
                TelnetFilter::Result r = f.Feed(c.in.substr(at, piece));
                data += r.data;
                replies += r.replies;
            }
            EXPECT_EQ(data, c.data);
            EXPECT_EQ(f.speaking(), c.speaking);
            if (c.speaking) {
                // The door's opening first, then the answer to the peer's DO ECHO: none,
                // since the opening asked for it already.
                TelnetFilter fresh;
                EXPECT_EQ(replies, fresh.Opening());
            } else {
                EXPECT_EQ(replies, "");
            }
        }
    }
}

TEST(TelnetEscape, DoublesEvery255AndNothingElse) {
    EXPECT_EQ(TelnetEscape("abc"), "abc");
    EXPECT_EQ(TelnetEscape("\xff"), "\xff\xff");
    EXPECT_EQ(TelnetEscape("a\xff\xff" "b\xfe"), "a\xff\xff\xff\xff" "b\xfe");
    EXPECT_EQ(TelnetEscape(std::string_view("\0\r\n", 3)), std::string_view("\0\r\n", 3));
}

}  // namespace
}  // namespace hw
