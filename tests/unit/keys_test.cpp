/*
 * Drives a KeyDecoder with terminal input bytes and checks which PC keys come out. One shared
 * table pairs byte strings with the keys they must give and is run twice: with each string fed at
 * a single moment, and with its bytes 1 ms apart. Feed takes a byte and a time in milliseconds,
 * finished keys wait in the decoder until PopKey takes them, and DeadlineMs tells when Expire has
 * to settle an unfinished sequence, or -1 when nothing is timed. The last two tests set their own
 * times to check the escape window and the Ctrl-A prefix.
 */
#include "kit/console/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hw {
namespace {

using Match = KeyDecoder::Match;

std::string Ext(uint8_t scanCode) { return ExtendedKey(scanCode); }

struct Case {
    std::string_view name;
    // Filled from plain literals, so a zero byte would cut the input short; such a case would need
    // a string built with an explicit length.
    std::string bytes;
    // Keys in the order they must be popped. One input may give two keys, and swallowed bytes
    // leave no entry.
    std::vector<std::string> want;
};

const std::vector<Case>& Cases() {
    // Built on the first call and shared by both table tests. Literals such as "\x1b" "a" are
    // split because a hex escape takes in every hex digit that follows it. In the modifier cases
    // the number after the semicolon is 2 for Shift, 3 for Alt and 5 for Ctrl. 4294967311 is 2^32
    // + 15, so a key number that wrapped at 32 bits would come out as 15, which is F5, instead of
    // being swallowed.
    static const std::vector<Case> cases = {
        {"F1 xterm", "\x1bOP", {Ext(0x3B)}},
        {"F1 VT220", "\x1b[11~", {Ext(0x3B)}},
        {"F1 Linux console", "\x1b[[A", {Ext(0x3B)}},
        {"F2 xterm", "\x1bOQ", {Ext(0x3C)}},
        {"F3 xterm", "\x1bOR", {Ext(0x3D)}},
        {"F4 xterm", "\x1bOS", {Ext(0x3E)}},
        {"F5 Linux console", "\x1b[[E", {Ext(0x3F)}},
        {"F5", "\x1b[15~", {Ext(0x3F)}},
        {"F6", "\x1b[17~", {Ext(0x40)}},
        {"F7", "\x1b[18~", {Ext(0x41)}},
        {"F8", "\x1b[19~", {Ext(0x42)}},
        {"F9", "\x1b[20~", {Ext(0x43)}},
        {"F10", "\x1b[21~", {Ext(0x44)}},
        {"F12", "\x1b[24~", {Ext(0x86)}},
        {"Up", "\x1b[A", {Ext(0x48)}},
        {"Up, application mode", "\x1bOA", {Ext(0x48)}},
        {"Down", "\x1b[B", {Ext(0x50)}},
        {"Left", "\x1b[D", {Ext(0x4B)}},
        {"Right", "\x1b[C", {Ext(0x4D)}},
        {"Home xterm", "\x1b[H", {Ext(0x47)}},
        {"Home application mode", "\x1bOH", {Ext(0x47)}},
        {"Home VT220", "\x1b[1~", {Ext(0x47)}},
        {"Home rxvt", "\x1b[7~", {Ext(0x47)}},
        {"End xterm", "\x1b[F", {Ext(0x4F)}},
        {"End VT220", "\x1b[4~", {Ext(0x4F)}},
        {"PgUp", "\x1b[5~", {Ext(0x49)}},
        {"PgDn", "\x1b[6~", {Ext(0x51)}},
        {"Ins", "\x1b[2~", {Ext(0x52)}},
        {"Del", "\x1b[3~", {Ext(0x53)}},
        {"Shift-Tab", "\x1b[Z", {Ext(0x0F)}},
        {"Ctrl-Up", "\x1b[1;5A", {Ext(0x8D)}},
        {"Shift-F1", "\x1b[1;2P", {Ext(0x54)}},
        {"Ctrl-F10", "\x1b[21;5~", {Ext(0x67)}},
        {"Alt-F5", "\x1b[15;3~", {Ext(0x6C)}},
        {"ALT-X", "\x1bx", {Ext(0x2D)}},
        {"ALT-N", "\x1bn", {Ext(0x31)}},
        {"ALT-X with shift", "\x1bX", {Ext(0x2D)}},
        {"ALT-Q, top row", "\x1bq", {Ext(0x10)}},
        {"ALT-P", "\x1bp", {Ext(0x19)}},
        {"ALT-A, home row", "\x1b" "a", {Ext(0x1E)}},
        {"ALT-L", "\x1bl", {Ext(0x26)}},
        {"ALT-Z, bottom row", "\x1bz", {Ext(0x2C)}},
        {"ALT-M", "\x1bm", {Ext(0x32)}},
        {"ALT-1", "\x1b" "1", {Ext(0x78)}},
        {"ALT-0", "\x1b" "0", {Ext(0x81)}},
        {"ESC then a key without an ALT form", "\x1b!", {"\x1b", "!"}},
        {"ESC ESC then Up", "\x1b\x1b[A", {"\x1b", Ext(0x48)}},
        {"DEL is backspace", "\x7f", {"\b"}},
        {"BS is backspace", "\b", {"\b"}},
        {"CR is Enter", "\r", {"\r"}},
        {"LF is Enter", "\n", {"\r"}},
        {"CR LF is one Enter", "\r\n", {"\r"}},
        {"keypad Enter", "\x1bOM", {"\r"}},
        {"keypad digit", "\x1bOq", {"1"}},
        {"plain letters", "ab", {"a", "b"}},
        {"UTF-8 letter to CP437", "\xc3\xa9", {"\x82"}},
        {"UTF-8 box drawing to CP437", "\xe2\x95\x94", {"\xc9"}},
        {"UTF-8 without a PC glyph is dropped", "\xe2\x82\xac" "a", {"a"}},
        {"unknown sequence swallowed", "\x1b[?1;2c" "a", {"a"}},
        {"unknown key number swallowed", "\x1b[99~" "b", {"b"}},
        {"key number past any int swallowed", "\x1b[4294967311~" "b", {"b"}},
        {"Ctrl-A 1 is F1", "\x01" "1", {Ext(0x3B)}},
        {"Ctrl-A 0 is F10", "\x01" "0", {Ext(0x44)}},
        {"Ctrl-A 5 is F5", "\x01" "5", {Ext(0x3F)}},
        {"Ctrl-A h is Home", "\x01h", {Ext(0x47)}},
        {"Ctrl-A x is ALT-X", "\x01x", {Ext(0x2D)}},
        {"Ctrl-A n is ALT-N", "\x01n", {Ext(0x31)}},
        {"Ctrl-A u is Up", "\x01u", {Ext(0x48)}},
        {"Ctrl-A Ctrl-A is Ctrl-A", "\x01\x01", {"\x01"}},
        {"Ctrl-A with an unknown key drops both", "\x01q" "a", {"a"}},
    };
    return cases;
}

// Empties the decoder's queue, oldest key first, so a second call returns only keys that were
// finished since.
std::vector<std::string> Drain(KeyDecoder& d) {
    std::vector<std::string> keys;
    while (d.HasKey()) keys.push_back(d.PopKey());
    return keys;
}

TEST(KeyDecoder, SequencesBecomePcKeys) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        KeyDecoder d;
        // Every byte carries the same time, so the escape window can't run out between two of
        // them. The cast gives 0xc3 as 195 even where char is signed.
        for (char b : c.bytes) d.Feed(static_cast<uint8_t>(b), 1000);
        EXPECT_EQ(Drain(d), c.want);
        // No case may leave a timed wait behind once its last byte is in.
        EXPECT_EQ(d.DeadlineMs(), -1);
    }
}

// Byte by byte, 1 ms apart (inside the escape window): the same keys, and every byte but
// the one that ends a key reports a sequence still open.
TEST(KeyDecoder, SequencesSplitAcrossFeeds) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        KeyDecoder d;
        std::vector<std::string> got;
        int64_t now = 1000;
        for (size_t i = 0; i < c.bytes.size(); ++i) {
            // A key may be waiting exactly when Feed says Complete. In the CR LF case the CR gives
            // the Enter at once, so the LF has to return something else.
            const Match m = d.Feed(static_cast<uint8_t>(c.bytes[i]), now++);
            if (m == Match::Complete) {
                EXPECT_TRUE(d.HasKey());
                // Emptying the queue here keeps the HasKey check for the next byte meaningful, and
                // one Complete may hand over more than one key.
                for (auto& k : Drain(d)) got.push_back(k);
            } else {
                EXPECT_FALSE(d.HasKey());
            }
        }
        EXPECT_EQ(got, c.want);
    }
    KeyDecoder d;
    // The exact results for one sequence: ESC [ 2 1 stays open at each byte, since more digits
    // could follow, and only the ~ makes it F10.
    EXPECT_EQ(d.Feed(0x1b, 0), Match::Partial);
    EXPECT_EQ(d.Feed('[', 1), Match::Partial);
    EXPECT_EQ(d.Feed('2', 2), Match::Partial);
    EXPECT_EQ(d.Feed('1', 3), Match::Partial);
    EXPECT_EQ(d.Feed('~', 4), Match::Complete);
    EXPECT_EQ(d.PopKey(), Ext(0x44));
}

TEST(KeyDecoder, LoneEscapeAfterTheWindow) {
    KeyDecoder d;
    EXPECT_EQ(d.Feed(0x1b, 5000), Match::Partial);
    EXPECT_EQ(d.DeadlineMs(), 5000 + KeyDecoder::kEscapeWindowMs);
    // The window's end counts as expired: 5024 is one millisecond early, 5025 is the deadline
    // itself.
    EXPECT_EQ(d.Expire(5024), Match::Partial);
    EXPECT_FALSE(d.HasKey());
    EXPECT_EQ(d.Expire(5025), Match::Complete);
    EXPECT_EQ(Drain(d), std::vector<std::string>{"\x1b"});
    EXPECT_EQ(d.DeadlineMs(), -1);

    // A letter arriving after the window is a plain letter, not ALT.
    d.Feed(0x1b, 6000);
    // No Expire call comes between the two bytes, so Feed has to notice by itself that 30 ms have
    // passed. It gives up the ESC first and then takes the x, and one Complete covers both keys.
    EXPECT_EQ(d.Feed('x', 6030), Match::Complete);
    EXPECT_EQ(Drain(d), (std::vector<std::string>{"\x1b", "x"}));

    // An unfinished sequence gives back its plain bytes.
    d.Feed(0x1b, 7000);
    d.Feed('[', 7010);
    // The window restarts with each byte of an open sequence: it counts from the [ at 7010, not
    // from the ESC at 7000.
    EXPECT_EQ(d.DeadlineMs(), 7010 + KeyDecoder::kEscapeWindowMs);
    EXPECT_EQ(d.Expire(7100), Match::Complete);
    EXPECT_EQ(Drain(d), (std::vector<std::string>{"\x1b", "["}));

    // ESC O that stays alone was ALT-O, not the start of a function key.
    d.Feed(0x1b, 8000);
    d.Feed('O', 8001);
    EXPECT_EQ(d.Expire(8026), Match::Complete);
    EXPECT_EQ(Drain(d), std::vector<std::string>{Ext(0x18)});
}

TEST(KeyDecoder, PrefixWaitsWithoutDeadlineAndAsksForRedraw) {
    KeyDecoder d;
    EXPECT_EQ(d.Feed(0x01, 0), Match::Partial);
    // Ctrl-A is a prefix that waits for its second key however long that takes, so there is no
    // deadline and even a very late Expire leaves it open.
    EXPECT_EQ(d.DeadlineMs(), -1);
    EXPECT_EQ(d.Expire(1'000'000), Match::Partial);
    EXPECT_EQ(d.Feed('9', 1'000'000), Match::Complete);
    EXPECT_EQ(d.PopKey(), Ext(0x43));

    EXPECT_FALSE(d.TakeRedrawRequest());
    d.Feed(0x01, 0);
    // Ctrl-A Ctrl-L ends the prefix without making a key; its only effect is the redraw request.
    EXPECT_EQ(d.Feed(0x0c, 0), Match::None);
    EXPECT_FALSE(d.HasKey());
    EXPECT_TRUE(d.TakeRedrawRequest());
    // Taking the request also clears it, so one Ctrl-L leads to one redraw.
    EXPECT_FALSE(d.TakeRedrawRequest());
}

}  // namespace
}  // namespace hw
