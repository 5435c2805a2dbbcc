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
    {"a repeated DO is not acknowledged again", "\xff\xfd\x01\xff\xfd\x01", "", "\xff\xfb\x01"},
    {"DONT of an option not in force is ignored", "\xff\xfe\x01", "", ""},
    {"DONT after DO is acknowledged", "\xff\xfd\x01\xff\xfe\x01", "", "\xff\xfb\x01\xff\xfc\x01"},
    {"WILL NAWS is refused", "\xff\xfb\x1f", "", "\xff\xfe\x1f"},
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

TEST(TelnetEscape, DoublesEvery255AndNothingElse) {
    EXPECT_EQ(TelnetEscape("abc"), "abc");
    EXPECT_EQ(TelnetEscape("\xff"), "\xff\xff");
    EXPECT_EQ(TelnetEscape("a\xff\xff" "b\xfe"), "a\xff\xff\xff\xff" "b\xfe");
    EXPECT_EQ(TelnetEscape(std::string_view("\0\r\n", 3)), std::string_view("\0\r\n", 3));
}

}  // namespace
}  // namespace hw
