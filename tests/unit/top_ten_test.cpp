/*
 * Runs ShowTopTen against a scripted caller line and compares what reached it write by write, so
 * the escape sequences are pinned along with the text. TopTenRig makes a temporary directory the
 * working directory, because the pointer file and the list are written there under bare names.
 * Keys are fed before the call, and the tests then look at the writes, the door record and the
 * input left over. The faulty-list test goes through RunDoor instead, since there the call ends in
 * the error trap and its result is read from the log.
 */
#include "kit/display/top_ten.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/cwd_guard.h"
#include "tests/support/door_rig.h"
#include "tests/support/temp_dir.h"

namespace hw {
namespace {

using test::DisplayRig;

const std::string kClear = "\x1b[1;37;40m\x1b[2J\x1b[H";
const std::string kQuestion =
    "\x1b[11;1f\x1b[1;33;40m                Would you like to see the Top Ten List? [Y/n] > \x1b[0m";

// Fourteen list lines; line 6 carries colour-code characters that must stay as they are.
std::string ListFile(int lineCount = 14) {
    std::string s;
    for (int i = 1; i <= lineCount; ++i) s += (i == 6 ? "2. %}Ann} @ 900" : "line " + std::to_string(i)) + "\r\n";
    return s;
}

// The write of list line n (1-14) at row n.
std::string ListWrite(int n, const std::string& sgr, const std::string& text) {
    // Position, colour, text and reset must go out as one write, because Has compares whole
    // writes; the same bytes split over two writes would not match.
    return "\x1b[" + std::to_string(n) + ";1f" + sgr + text + "\x1b[0m";
}

bool Has(const std::vector<std::string>& writes, const std::string& w) {
    for (const std::string& x : writes)
        if (x == w) return true;
    return false;
}

// The order of the members matters: cwd needs the path of dir, and on destruction the guard goes
// first, before the directory it points into.
struct TopTenRig : DisplayRig {
    test::TempDir dir;
    test::CwdGuard cwd{dir.path()};
    TopTenRig() {
        // The blanks must be trimmed before the name becomes a file name, or neither topten.bul
        // nor TOPTEN.BUL would be found.
        door.rec.doorShortName = " TOPTEN ";
        // Puts the error log in the temporary directory, where the run-time fault test reads it.
        door.errorLogPath = dir.File("HNGWRK.ERR");
    }
};

TEST(ShowTopTen, ListInFixedColoursWithCodesUntranslated) {
    TopTenRig rig;
    rig.dir.Write("topten.bul", "  list.txt  \r\n");  // any letter case; blanks are padding
    rig.dir.Write("list.txt", ListFile());
    // Meant for the closing pause: with "N" as the second argument there is no question to take
    // it.
    rig.line.Feed("\r");
    ShowTopTen(rig.door, "N");
    const auto& w = rig.line.writes();
    // The name read from the pointer file is stored in the record without its padding.
    EXPECT_EQ(rig.door.rec.topTenFile, "list.txt");
    EXPECT_FALSE(Has(w, kQuestion));
    EXPECT_TRUE(Has(w, ListWrite(1, "\x1b[1;37;40m", "line 1")));
    EXPECT_TRUE(Has(w, ListWrite(2, "\x1b[1;32;40m", "line 2")));
    EXPECT_TRUE(Has(w, ListWrite(3, "\x1b[1;33;40m", "line 3")));
    EXPECT_TRUE(Has(w, ListWrite(4, "\x1b[1;31;40m", "line 4")));
    EXPECT_TRUE(Has(w, ListWrite(5, "\x1b[1;36;40m", "line 5")));
    EXPECT_TRUE(Has(w, ListWrite(6, "\x1b[1;36;40m", "2. %}Ann} @ 900")));
    EXPECT_TRUE(Has(w, ListWrite(13, "\x1b[1;36;40m", "line 13")));
    EXPECT_TRUE(Has(w, ListWrite(14, "\x1b[1;33;40m", "line 14")));
    // Checks the drawn result too, on the caller's screen and the local one: the %} and } must
    // show as text on both.
    EXPECT_EQ(rig.CallerRow(6), "2. %}Ann} @ 900");
    EXPECT_EQ(rig.LocalRow(6), "2. %}Ann} @ 900");
    EXPECT_EQ(rig.line.pendingInput(), 0u);  // the Press-Enter pause took the Enter
}

TEST(ShowTopTen, AskedFirst) {
    struct Case {
        const char* ask;
        const char* answer;
        bool listShown;
    };
    // Only n or N declines. A bare Enter counts as yes, and so does an unrelated key such as x.
    const Case cases[] = {{"y", "n", false}, {"Y", "N", false}, {"y", "\r", true}, {"y", "x", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ask) + " / " + c.answer);
        TopTenRig rig;
        rig.door.rec.topTenFile = "list.txt";  // no pointer file: the door's name is used
        rig.dir.Write("list.txt", ListFile());
        rig.line.Feed(c.answer);
        // For the pause after the list. When the list is declined this key stays unread, which is
        // how the test sees that no pause ran.
        rig.line.Feed("\r");
        ShowTopTen(rig.door, c.ask);
        const auto& w = rig.line.writes();
        ASSERT_GE(w.size(), 2u);
        EXPECT_EQ(w[0], kClear);
        EXPECT_EQ(w[1], kQuestion);
        EXPECT_EQ(Has(w, ListWrite(14, "\x1b[1;33;40m", "line 14")), c.listShown);
        if (!c.listShown) {
            EXPECT_EQ(rig.line.pendingInput(), 1u);  // no Press-Enter pause
        }
    }
}

TEST(ShowTopTen, ShortPointerFileGivesTheSorryMessage) {
    TopTenRig rig;
    // Too short to count as a pointer file. ShowTopTen then reports the list as not found and
    // leaves the name in the record alone, rather than using either a.txt or kept.txt.
    rig.dir.Write("TOPTEN.BUL", "a.txt\n");  // 6 bytes
    rig.door.rec.topTenFile = "kept.txt";
    rig.line.Feed("\r");
    ShowTopTen(rig.door, "n");
    const auto& w = rig.line.writes();
    ASSERT_GE(w.size(), 5u);
    // Fixes the order of the opening writes: clear, two line ends, the message with its bell after
    // the colour reset, and one more line end.
    EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + 4),
              (std::vector<std::string>{
                  kClear, "\r\n\r\n",
                  "\x1b[3;21f\x1b[1;31;40mSorry, couldn't find the Top Ten List!\x1b[0m\a", "\r\n"}));
    // Then the Press-Enter pause, and nothing of the list.
    EXPECT_TRUE(Has(w, "\x1b[23;26f\x1b[1;31;40m Press <\x1b[0m\x1b[1;37;40m\x1b[5;37;40mENTER\x1b[0m"
                       "\x1b[1;31;40m> to Continue \x1b[0m"));
    EXPECT_EQ(rig.line.pendingInput(), 0u);
    EXPECT_EQ(rig.door.rec.topTenFile, "kept.txt");
    // The message is on row 3 and its line end moves to row 4; the pause prompt on row 23 must not
    // be left behind as the recorded row.
    EXPECT_EQ(rig.door.rec.cursorRow, 4);
}

TEST(ShowTopTen, ShortOrMissingListIsARunTimeFault) {
    struct Case {
        const char* name;
        bool writeList;
        const char* wantError;
    };
    // One line too few logs error 62, while a list that does not exist logs 53.
    const Case cases[] = {{"13 lines", true, "ERROR #  62 "}, {"no list file", false, "ERROR #  53 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TopTenRig rig;
        rig.dir.Write("topten.bul", "short.txt\r\n");
        if (c.writeList) rig.dir.Write("short.txt", ListFile(13));
        // RunDoor turns the fault into a log entry and exit code 0, so the number has to be looked
        // for in the log.
        int code = RunDoor(rig.door, [&] { ShowTopTen(rig.door, "N"); });
        EXPECT_EQ(code, 0);
        EXPECT_NE(rig.dir.Read("HNGWRK.ERR").find(c.wantError), std::string::npos);
        // Even with 13 good lines on disk none is drawn: the list must be read in full before the
        // first write.
        for (const std::string& w : rig.line.writes()) EXPECT_EQ(w.find("line 1"), std::string::npos);
    }
}

}  // namespace
}  // namespace hw
