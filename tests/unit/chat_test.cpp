// Sysop chat and the repaint of a saved screen.
#include "kit/console/chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/console/input_line.h"
#include "tests/support/door_rig.h"

namespace hw::test {
namespace {

const std::string kF10 = Key(0x44);

// The door asks a question, the caller has typed "ab" when the sysop presses F10.
struct ChatDoor : ConsoleDoor {
    using ConsoleDoor::ConsoleDoor;
    // Sets up the whole course of events on the test clock and then runs the question, so a test
    // must schedule its own events before calling this. The Enter at escAt + 1 has to come before
    // the answer, because the pause after the chat waits for it. returned stays false if the door
    // ends instead of coming back from the question.
    void AskAndChat(int64_t escAt) {
        line.Feed("ab");
        clock.AtSecond(1, [this] { console.InjectKey(kF10); });
        clock.AtSecond(escAt, [this] { console.InjectKey("\x1b"); });
        clock.AtSecond(escAt + 1, [this] { line.Feed("\r"); });  // the Press-Enter pause
        clock.AtSecond(escAt + 2, [this] { line.Feed("c\r"); });  // the question goes on
        returned = Run([this] { InputLine(door, 0, 0, 12, 0, 0, "Name? ", 13, 0, 5, 1, 1); });
    }
    bool returned{false};
};

TEST(SysopChat, ChatMinutesAreGivenBack) {
    struct Case {
        const char* name;
        int hour, minute;
        int64_t escAt;
        int16_t minutes;
    };
    for (const Case& c : {Case{"10:15 to 10:22", 10, 15, 7 * 60, 7},
                          Case{"23:58 to 00:03", 23, 58, 5 * 60, 5}}) {
        SCOPED_TRACE(c.name);
        ChatDoor d(c.hour, c.minute, 0);
        d.AskAndChat(c.escAt);
        ASSERT_TRUE(d.returned);
        // Time given is negative here. F10 comes at second 1 and ESC at second 420, so only 419
        // seconds pass, yet 10:15 to 10:22 counts as 7 minutes, not 6. Across midnight the minutes
        // of the day run from 1438 to 3, and the difference of -1435 must come out as 5.
        EXPECT_EQ(d.door.rec.sysopTimeAdjust, -c.minutes);
        EXPECT_EQ(d.door.rec.minutesRemaining,
                  d.door.rec.minutesLeft + c.minutes - d.door.rec.minutesInDoor);
        EXPECT_EQ(d.door.rec.inputText, "abc");
        EXPECT_EQ(d.door.rec.chatActive, 0);
    }
}

TEST(SysopChat, ChatMinutesOnTopOfTheMostTimeGivenKeepTheCallerOn) {
    ChatDoor d(10, 15, 0);
    // Seven more minutes would make -32773, which does not fit in 16 bits and would wrap to 32763,
    // turning time given into time taken. The sum must stop at -32768.
    d.door.rec.sysopTimeAdjust = -32766;
    d.AskAndChat(7 * 60);
    ASSERT_TRUE(d.returned) << "the door must not end for want of time";
    EXPECT_EQ(d.door.rec.sysopTimeAdjust, -32768);
    EXPECT_EQ(d.door.rec.inputText, "abc");
}

TEST(SysopChat, BothSidesTypeIntoTheChatAndTheScreenComesBack) {
    ChatDoor d(10, 15, 0);
    d.clock.AtSecond(10, [&] { d.line.Feed("hi\x1b there\r"); });  // the caller's ESC does nothing
    d.clock.AtSecond(20, [&] {
        for (const char* k : {"y", "o", "\r"}) d.console.InjectKey(k);
    });
    std::vector<std::string> during;
    uint16_t greenCell = 0;
    // The Enter that ends the pause is fed in this same second. This event is scheduled first,
    // before AskAndChat, because it must see the chat screen before the question is repainted; the
    // look at row 5 in second 1 precedes F10 in the same way.
    d.clock.AtSecond(60 * 7 + 1, [&] {  // after ESC, at the Press-Enter pause
        for (int row = 1; row <= 7; ++row) during.push_back(d.console.RowText(row));
        greenCell = d.CellAt(3, 1);
    });
    std::string beforeRow5;
    d.clock.AtSecond(1, [&] { beforeRow5 = d.console.RowText(5); });
    d.AskAndChat(7 * 60);
    ASSERT_TRUE(d.returned);
    ASSERT_EQ(during.size(), 7u);
    EXPECT_EQ(during[0].substr(0, 26), "Sysop CHAT active at 10:15");
    EXPECT_EQ(during[1], std::string(80, ' '));
    EXPECT_EQ(during[2].substr(0, 9), "hi there ");
    EXPECT_EQ(during[3].substr(0, 3), "yo ");
    EXPECT_EQ(during[6].substr(0, 25), "Sysop CHAT ended at 10:22");
    // The high byte is the colour, light green on black, and the low byte the character: the
    // caller's side of the chat is shown in green.
    EXPECT_EQ(greenCell, 0x0A00 | 'h');
    // The caller saw the same.
    EXPECT_NE(d.line.output().find("Sysop CHAT active at 10:15"), std::string::npos);
    EXPECT_NE(d.line.output().find("Sysop CHAT ended at 10:22"), std::string::npos);
    // Repainted as before, with the answer going on behind "ab".
    EXPECT_EQ(beforeRow5.substr(0, 9), "Name? ab ");
    EXPECT_EQ(d.console.RowText(5).substr(0, 10), "Name? abc ");
    EXPECT_EQ(d.console.RowText(1), std::string(80, ' '));
}

TEST(SysopChat, WithTheLocalDisplayOffTheChatIsShownThenTheScreenGoesDark) {
    ChatDoor d;
    d.door.rec.localDisplay = 0;
    std::string duringRow1;
    // Second 30 lies inside the chat, which runs from second 1 to 60.
    d.clock.AtSecond(30, [&] { duringRow1 = d.console.RowText(1); });
    d.AskAndChat(60);
    ASSERT_TRUE(d.returned);
    EXPECT_EQ(duringRow1.substr(0, 20), "Sysop CHAT active at");
    EXPECT_EQ(d.door.rec.localDisplay, 0);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(d.console.RowText(row), std::string(80, ' '));
}

TEST(SysopChat, WatchdogsKeepRunningInsideTheChat) {
    ChatDoor d;
    // No ESC is scheduled, so only the inactivity limit can end this chat. Run gives false because
    // the door ended, and chatActive is still 1 because the chat never reached its normal end.
    d.door.rec.inactivitySeconds = 60;
    d.line.Feed("ab");
    d.clock.AtSecond(1, [&] { d.console.InjectKey(kF10); });
    EXPECT_FALSE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "Name? ", 13, 0, 5, 1, 1); }));
    EXPECT_EQ(d.door.rec.chatActive, 1) << "ended by inactivity inside the chat";
    EXPECT_NE(d.line.output().find("Keyboard timeout after 1.0 minutes"), std::string::npos);
}

TEST(SysopChat, CarrierLostDuringTheChatEndsIt) {
    ChatDoor d;
    // With this at 0 the loss of carrier does not end the door, so the chat and the question must
    // both return by themselves.
    d.door.rec.endOnCarrierLoss = 0;
    d.clock.AtSecond(1, [&] { d.console.InjectKey(kF10); });
    d.clock.AtSecond(10, [&] { d.line.DropCarrier(); });
    ASSERT_TRUE(d.Run([&] { InputLine(d.door, 0, 0, 12, 0, 0, "Name? ", 13, 0, 5, 1, 1); }));
    EXPECT_EQ(d.door.rec.chatActive, 0);
    EXPECT_EQ(d.door.rec.inputText, "");
    // Both return at the moment the carrier drops; a Press-Enter pause would have nobody to answer
    // it.
    EXPECT_EQ(d.clock.ElapsedMs(), 10'000);
}

TEST(RepaintScreen, RewritesRowsOneToTwentyThreeInTheirColours) {
    ConsoleDoor d;
    // 25 rows of 80 cells, each a blank in light grey on black.
    std::vector<uint16_t> saved(2000, 0x0720);
    // Turns a row and column counted from 1 into an index: row 23, column 80 is 22 * 80 + 79 =
    // 1839.
    auto at = [&saved](int row, int col) -> uint16_t& { return saved[(row - 1) * 80 + col - 1]; };
    at(1, 1) = 0x1E41;  // yellow on blue "A"
    at(1, 2) = 0x8C00;  // blinking light red, character 0
    at(1, 3) = 0x8C42;  // blinking light red "B"
    at(2, 5) = 0x0725;  // "%" and "@" are shown as they are
    at(2, 6) = 0x0740;
    at(2, 7) = 0x0740;
    at(23, 80) = 0x0F5A;
    at(24, 1) = 0x7058;  // status rows are not repainted
    d.console.Write("old text");
    RepaintScreen(d.door, saved);
    EXPECT_EQ(d.CellAt(1, 1), 0x1E41);
    // Character 0 comes back as a space but keeps its colour.
    EXPECT_EQ(d.CellAt(1, 2), 0x8C20);
    EXPECT_EQ(d.CellAt(1, 3), 0x8C42);
    EXPECT_EQ(d.CellAt(1, 4), 0x0720);
    EXPECT_EQ(d.TextAt(2, 5, 3), "%@@");
    EXPECT_EQ(d.CellAt(23, 80), 0x0F5A);
    EXPECT_EQ(d.TextAt(25, 60, 9), "HOME=Help");
    // The saved cell held an X (0x58), so the 1 shows that row 24 has the door's own status text.
    EXPECT_EQ(d.TextAt(24, 1, 1), "1");
    // The caller gets the blinking cells in the doubled bright-then-blink form.
    EXPECT_NE(d.line.output().find("\x1b[1;31;40m\x1b[5;31;40mB"), std::string::npos);
    EXPECT_EQ(d.door.rec.cursorRow, 23);
}

}  // namespace
}  // namespace hw::test
