/*
 * Runs DetectGraphics against a scripted line and checks which probes go out, how long the silence
 * is waited out and which terminal flags are left behind. A test sets flags in the door's record,
 * plants a reply tied to the number of a write, makes the call, then reads the writes, the record
 * and the clock. The reply must be planted first, because the probe and the wait for its answer
 * both happen inside the call.
 */
#include "kit/display/detect_graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_rig.h"

namespace hw {
namespace {

const std::string kRipProbe = "\x1b[!";
const std::string kAnsiProbe = "\x1b[6n";

struct Rig : test::DoorRig<> {
    Rig() : DoorRig({.openLine = true}) { door.rec.localDisplay = -1; }
    int64_t Elapsed() { return clock.ElapsedMs(); }
    // Answers the n-th write (0-based) with bytes, after the probe has gone out.
    void AnswerWrite(size_t n, std::string bytes) {
        // The hook runs after this function has returned, so it holds its own copies of n and
        // bytes. The write is already in the list by then: n = 1 fires at size 2, on the second
        // probe.
        line.onWrite = [this, n, bytes](test::ScriptedLine& l, std::string_view) {
            if (l.writes().size() == n + 1) l.Feed(bytes);
        };
    }
};

TEST(DetectGraphics, LocalModeAssumesAnsiAndSendsNothing) {
    Rig rig;
    rig.door.rec.localMode = 1;
    // RIP is asked for on purpose: local mode must win, so even that probe stays unsent.
    rig.door.rec.ripProbe = 1;
    DetectGraphics(rig.door);
    EXPECT_EQ(rig.door.rec.ansiTerminal, -1);
    EXPECT_TRUE(rig.line.writes().empty());
    EXPECT_EQ(rig.Elapsed(), 0);
}

TEST(DetectGraphics, AnswerToTheFirstProbeEndsDetection) {
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        {"cursor report", "\x1b[12;1R"},
        {"a bracket without ESC counts", "xy[z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.AnswerWrite(0, c.answer);
        DetectGraphics(rig.door);
        EXPECT_EQ(rig.door.rec.ansiTerminal, -1);
        EXPECT_EQ(rig.line.writes(), std::vector<std::string>{kAnsiProbe});
        EXPECT_EQ(rig.line.pendingInput(), 0u);  // the rest of the answer is discarded
        EXPECT_LT(rig.Elapsed(), 2500);
        EXPECT_EQ(rig.door.rec.ripTerminal, 0);  // no RIP probe without the door option
    }
}

TEST(DetectGraphics, AnswerToTheSecondProbeCounts) {
    Rig rig;
    // Its bracket would pass for an answer, so without the purge only one probe would go out.
    rig.line.Feed("[stale");  // purged before the first probe
    rig.AnswerWrite(1, "\x1b[1;1R");
    DetectGraphics(rig.door);
    EXPECT_EQ(rig.door.rec.ansiTerminal, -1);
    EXPECT_EQ(rig.line.writes(), (std::vector<std::string>{kAnsiProbe, kAnsiProbe}));
}

TEST(DetectGraphics, SilentTerminalCostsTwoWaitsAndChangesNothing) {
    Rig rig;
    // Input alone is no answer: without a bracket the wait runs its full length and the second
    // probe follows.
    rig.AnswerWrite(0, "no bracket here");
    DetectGraphics(rig.door);
    EXPECT_EQ(rig.door.rec.ansiTerminal, 0);
    EXPECT_EQ(rig.line.writes(), (std::vector<std::string>{kAnsiProbe, kAnsiProbe}));
    EXPECT_GT(rig.Elapsed(), 3900);  // two waits of two 18-tick seconds
    EXPECT_LT(rig.Elapsed(), 4100);
}

// HNGWRK_CHARSET=auto: the first probe asks twice around a two-byte character; the columns
// of the two reports decide the charset, and the character is erased.
TEST(DetectGraphics, CharsetProbeComparesTheColumns) {
    // C3 A9 is one character in UTF-8 and two in CP437, so between the reports the cursor moves
    // from column 10 to 11, or to 12.
    const std::string kCharsetProbe = "\x1b[6n\xc3\xa9\x1b[6n";
    struct Case {
        const char* name;
        std::string answer;
        bool utf8;
        int late;
    };
    const Case cases[] = {
        {"one column: UTF-8", "\x1b[5;10R\x1b[5;11R", true, 0},
        {"two columns: CP437", "\x1b[5;10R\x1b[5;12R", false, 0},
        {"the second report late", "\x1b[5;10R", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.door.env = [](std::string_view name) { return name == "HNGWRK_CHARSET" ? "AUTO" : ""; };
        rig.line.terminal.columns = 132;
        rig.line.terminal.rows = 50;
        rig.AnswerWrite(0, c.answer);
        DetectGraphics(rig.door);
        EXPECT_EQ(rig.door.rec.ansiTerminal, -1);
        // The erase returns to the place in the first report and clears to the end of the row,
        // which covers one cell or two and needs no second report.
        EXPECT_EQ(rig.line.writes(), (std::vector<std::string>{kCharsetProbe, "\x1b[5;10H\x1b[K"}));
        EXPECT_EQ(rig.line.terminal.utf8, c.utf8);
        EXPECT_EQ(rig.door.rec.terminalUtf8, c.utf8 ? 1 : 0);
        EXPECT_EQ(rig.door.rec.terminalColumns, 132);
        EXPECT_EQ(rig.door.rec.terminalRows, 50);
        EXPECT_EQ(rig.line.lateReports, c.late);
    }
    // Nothing answers: CP437, and three reports may still come.
    Rig rig;
    rig.door.env = [](std::string_view name) { return name == "HNGWRK_CHARSET" ? "auto" : ""; };
    DetectGraphics(rig.door);
    EXPECT_EQ(rig.line.writes(), (std::vector<std::string>{kCharsetProbe, kAnsiProbe}));
    EXPECT_FALSE(rig.line.terminal.utf8);
    // The charset probe asked for two reports and the plain probe for one. In the late case above
    // one of two had come, hence 1.
    EXPECT_EQ(rig.line.lateReports, 3);
}

TEST(DetectGraphics, FlagsAlreadyOnStayOn) {
    Rig rig;
    rig.door.rec.ansiTerminal = -1;
    rig.door.rec.ripTerminal = 1;
    rig.door.rec.ripProbe = 1;
    DetectGraphics(rig.door);
    EXPECT_EQ(rig.door.rec.ansiTerminal, -1);
    EXPECT_EQ(rig.door.rec.ripTerminal, 1);
}

TEST(DetectGraphics, RipProbeWhenAskedAnswerInAnyCase) {
    struct Case {
        std::string answer;
        int16_t wantRip;
    };
    const Case cases[] = {{"RIPSCRIP015400", 1}, {"ripterm", 1}, {"\x1b[0;0R", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Rig rig;
        rig.door.rec.ripProbe = 1;
        rig.door.rec.ripAnswer = "old";
        rig.AnswerWrite(0, c.answer);
        DetectGraphics(rig.door);
        EXPECT_EQ(rig.door.rec.ripAnswer, c.answer);
        EXPECT_EQ(rig.door.rec.ripTerminal, c.wantRip);
        // Only the RIP probe gets a reply here, so the ANSI probe may be repeated; the test fixes
        // just the first two writes.
        ASSERT_GE(rig.line.writes().size(), 2u);
        EXPECT_EQ(rig.line.writes()[0], kRipProbe);
        EXPECT_EQ(rig.line.writes()[1], kAnsiProbe);
    }
}

}  // namespace
}  // namespace hw
