// Sysop status and help lines: the cells of rows 24-25, read back from the local screen.
#include "kit/console/status_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/door_rig.h"

namespace hw::test {
namespace {

// A PCBoard caller on node 3 at 10:20, in the door since 10:00, logged on at 09:45.
struct StatusDoor : ConsoleDoor {
    // The times are chosen so that the counters differ. 10:20 is minute 620: 620 - 585 gives 35
    // minutes used since logon, and 620 - 600 gives 20 spent in the door, which leaves 40 of the
    // 60.
    StatusDoor() : ConsoleDoor(10, 20, 0) {
        CallerRecord& r = door.rec;
        r.nodeNumber = 3;
        r.errorCorrected = -1;
        r.doorTitle = "Lanternhall ";
        r.doorVersion = "v1.0";
        r.dropFileKind = 1;
        r.sysopNextFlag = "X";
        r.logonTimeText = "09:45";
        r.logonMinute = 585;
        r.doorStartMinute = 600;
        r.lastCallDate = "12-01-26";
        r.securityLevel = 100;
        r.timesOn = 5;
        r.uploadCount = 3;
        r.downloadCount = 44;
        r.minutesLeft = 60;
        r.cursorRow = 7;
        r.cursorCol = 12;
    }
};

// Builds the expected 80 cells from pieces placed at columns counted from 1. Cells not named are
// blanks, so a stray character on the screen fails the comparison. A piece must end by column 80,
// or the row grows longer than the screen's.
std::string Row(std::initializer_list<std::pair<int, std::string>> pieces) {
    std::string row(80, ' ');
    for (const auto& [col, text] : pieces) row.replace(col - 1, text.size(), text);
    return row;
}

TEST(UpdateStatusLine, DrawsTheColumnMap) {
    StatusDoor d;
    UpdateStatusLine(d.door);
    // Title and version are set side by side with nothing added; the blank between them belongs to
    // the title. The minutes used are padded to three places and the X right behind them is
    // sysopNextFlag.
    EXPECT_EQ(d.console.RowText(24), Row({{1, "3 (38400E) JOHN DOE"},
                                          {31, "Lanternhall v1.0"},
                                          {71, " 35"},
                                          {74, "X09:45"}}));
    EXPECT_EQ(d.console.RowText(25), Row({{1, "G"},
                                          {3, "(12-01-26)"},
                                          {15, "Sec(20)=100"},
                                          {27, "Times On= 5   Up:Dn=3:44"},
                                          {60, "HOME=Help"},
                                          {71, " 40"},
                                          {75, "10:20"}}));
    struct Attr {
        int row, col, attr;
    };
    // The node's two cells have their own colour. The flag in column 74 has the row's 0x70 with
    // the top bit set, the blink bit of text mode, and the neighbours on both sides prove that it
    // does not spread.
    for (const Attr& a : {Attr{24, 1, 0x4E}, Attr{24, 2, 0x4E}, Attr{24, 3, 0x70},
                          Attr{24, 73, 0x70}, Attr{24, 74, 0xF0}, Attr{24, 75, 0x70},
                          Attr{24, 80, 0x70}, Attr{25, 1, 0x70}, Attr{25, 80, 0x70}}) {
        EXPECT_EQ(d.CellAt(a.row, a.col) >> 8, a.attr) << a.row << "," << a.col;
    }
    // Back to the door's area, colour and cursor.
    EXPECT_EQ(d.console.Screen().WindowTop(), 1);
    // The door's window must end above the status rows again, or its scrolling output would run
    // over them.
    EXPECT_EQ(d.console.Screen().WindowBottom(), 23);
    EXPECT_EQ(d.console.Attr(), 0x0F);
    // Row 7 and column 12 are the position held in the record, so drawing must not leave the
    // cursor down in the status rows.
    EXPECT_EQ(d.console.CursorRow(), 7);
    EXPECT_EQ(d.console.CursorCol(), 12);
    EXPECT_TRUE(d.console.CursorVisible());
    // Drawing also refreshes the record: 60 - 20 = 40.
    EXPECT_EQ(d.door.rec.minutesRemaining, 40);
}

TEST(UpdateStatusLine, NumberFieldsAndPlacement) {
    struct Case {
        const char* name;
        // Added to the 35 minutes already used: 999 - 35 = 964 moves the logon to minute -379, and
        // 620 + 379 is 999. A negative minute is accepted.
        int16_t minutesUsedAdd;  // added to logonMinute's distance via an earlier logon
        int16_t minutesLeft;
        int16_t timesOn;
        int16_t kind;
        std::string title;
        int row;
        int col;
        std::string want;
    };
    // The minutes grow to the left: 999 fills columns 71 to 73, and 1000 starts in column 70, so
    // what follows stays in place. The rows for minutes left add the 20 spent in the door. Times
    // on has at least two places, a minus sign taking one, and commas from 1,234 on. Under
    // DOOR.SYS the flag's column is blank. A title too long for its usual column starts two blanks
    // behind the name, which ends in column 19, and does not cover it.
    const Case cases[] = {
        {"used 999 in three places", 999 - 35, 60, 5, 1, "T", 24, 70, " 999X"},
        {"used 1000 in four places", 1000 - 35, 60, 5, 1, "T", 24, 70, "1000X"},
        {"left 999", 0, 999 + 20, 5, 1, "T", 25, 70, " 999 "},
        {"left 1000", 0, 1000 + 20, 5, 1, "T", 25, 70, "1000 "},
        {"times on 5", 0, 60, 5, 1, "T", 25, 27, "Times On= 5   Up:Dn="},
        {"times on -5", 0, 60, -5, 1, "T", 25, 27, "Times On=-5   Up:Dn="},
        {"times on 42", 0, 60, 42, 1, "T", 25, 27, "Times On=42  Up:Dn="},
        {"times on 123", 0, 60, 123, 1, "T", 25, 27, "Times On=123  Up:Dn="},
        {"times on 1234", 0, 60, 1234, 1, "T", 25, 27, "Times On=1,234  Up:Dn="},
        {"times on 12345", 0, 60, 12345, 1, "T", 25, 27, "Times On=12,345  Up:Dn="},
        {"no node flag under DOOR.SYS", 0, 60, 5, 3, "T", 24, 71, " 35 09:45"},
        {"long title after the name", 0, 60, 5, 1, std::string(70, 't'), 24, 18, "OE  ttt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusDoor d;
        d.door.rec.logonMinute = static_cast<int16_t>(585 - c.minutesUsedAdd);
        d.door.rec.minutesLeft = c.minutesLeft;
        d.door.rec.timesOn = c.timesOn;
        d.door.rec.dropFileKind = c.kind;
        d.door.rec.doorTitle = c.title;
        // Emptied so that the placement depends on the title alone.
        d.door.rec.doorVersion = "";
        UpdateStatusLine(d.door);
        EXPECT_EQ(d.TextAt(c.row, c.col, c.want.size()), c.want);
    }
}

TEST(UpdateStatusLine, WithTheLocalDisplayOffOnlyTheTimesAreRefreshed) {
    StatusDoor d;
    d.door.rec.localDisplay = 0;
    // Set beforehand to show that a refresh with the display off does not reset it.
    d.door.rec.helpLineShown = 1;
    const std::string before = d.console.RowText(24) + d.console.RowText(25);
    UpdateStatusLine(d.door);
    EXPECT_EQ(d.console.RowText(24) + d.console.RowText(25), before);
    EXPECT_EQ(d.door.rec.minutesRemaining, 40);
    EXPECT_EQ(d.door.rec.helpLineShown, 1);
}

TEST(ToggleHelpLine, ShowsTheKeyHelpForTheDropFileKind) {
    struct Case {
        const char* name;
        int16_t kind;
        int16_t node;
        std::string row24;
    };
    // The codes 0x18 to 0x1b show as the up, down, right and left arrows on a PC screen. The blank
    // after each must stay, since a hex escape swallows any hex digit that follows it.
    const std::string doorSys = " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
                                "\x1b = Subtract Level ";
    const std::string pcboard =
        "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = Level-";
    // Kind 3 gets the text without the ALT keys, and kinds 1 and 2 share the other. The node takes
    // two places in all rows, so the text begins in column 3.
    const Case cases[] = {
        {"DOOR.SYS node 1", 3, 1, "1 " + doorSys},
        {"PCBOARD.SYS node 12", 1, 12, "12" + pcboard},
        {"USERS.SYS node 4", 2, 4, "4 " + pcboard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StatusDoor d;
        d.door.rec.dropFileKind = c.kind;
        d.door.rec.nodeNumber = c.node;
        // Together these three give one Y and two N in row 25: -1 is on, while 0 and 1 are both
        // shown as off.
        d.door.rec.printerOn = -1;
        d.door.rec.pageBell = 0;
        d.door.rec.callerAlarm = 1;  // only -1 counts as on
        ToggleHelpLine(d.door);
        // Guards the table itself: with the added blank the text has to fill exactly 80 columns.
        ASSERT_EQ(c.row24.size(), 79u);
        EXPECT_EQ(d.console.RowText(24), c.row24 + " ");
        EXPECT_EQ(d.console.RowText(25),
                  Row({{1, "  F3=Print[Y]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  "
                           "F9=Display  F10=Chat"}}));
        EXPECT_EQ(d.CellAt(24, 1) >> 8, 0x4E);
        EXPECT_EQ(d.CellAt(24, 5) >> 8, 0x70);
        EXPECT_EQ(d.door.rec.helpLineShown, 1);
        EXPECT_EQ(d.console.CursorRow(), 7);
        EXPECT_EQ(d.console.Screen().WindowBottom(), 23);
    }
}

TEST(ToggleHelpLine, SecondCallPutsTheStatusLinesBack) {
    StatusDoor d;
    UpdateStatusLine(d.door);
    // The clock does not move between the calls, so the time fields cannot make the rows differ
    // when they come back.
    const std::string status = d.console.RowText(24) + d.console.RowText(25);
    ToggleHelpLine(d.door);
    // Without this check a toggle that drew nothing at all would pass the test.
    EXPECT_NE(d.console.RowText(24) + d.console.RowText(25), status);
    ToggleHelpLine(d.door);
    EXPECT_EQ(d.console.RowText(24) + d.console.RowText(25), status);
    EXPECT_EQ(d.door.rec.helpLineShown, 0);
}

TEST(ToggleHelpLine, LocalDisplayOffDrawsNothingButTogglesTheFlag) {
    StatusDoor d;
    d.door.rec.localDisplay = 0;
    const std::string before = d.console.RowText(24) + d.console.RowText(25);
    ToggleHelpLine(d.door);
    // The flag changes even though nothing is drawn, so the two must not be taken as one step.
    EXPECT_EQ(d.door.rec.helpLineShown, 1);
    ToggleHelpLine(d.door);
    EXPECT_EQ(d.door.rec.helpLineShown, 0);
    EXPECT_EQ(d.console.RowText(24) + d.console.RowText(25), before);
}

}  // namespace
}  // namespace hw::test
