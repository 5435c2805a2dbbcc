/*
 * Checks the erasing of a line from a given place to its end, on the caller's line and on the
 * sysop's screen. Both ends are recorded, so the tests compare the exact sequences and their
 * order. Where the cursor is left depends on whether there is a caller: it moves to the erased
 * place with one and stays put in local mode.
 */
#include "kit/display/clreol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/door_rig.h"

namespace hw {
namespace {

struct Rig : test::DoorRig<test::LineKind::Scripted, test::ConsoleKind::Recording> {
    Rig() : DoorRig({.openLine = true}) {
        door.rec.ansiTerminal = -1;
        door.rec.ansiMode = -1;
        door.rec.localDisplay = -1;
        // A place that no test erases, so a cursor still at 4,9 shows that it was left alone or
        // put back.
        door.rec.cursorRow = 4;
        door.rec.cursorCol = 9;
    }
};

TEST(ClrEol, OutsideTheTextAreaDoesNothing) {
    // Row 24 and column 81 are the first beyond the text area; row 23, its last row, is erased in
    // the tests below.
    const int16_t places[][2] = {{24, 1}, {0, 5}, {5, 0}, {5, 81}, {-1, -1}};
    for (const auto& at : places) {
        SCOPED_TRACE(std::to_string(at[0]) + "," + std::to_string(at[1]));
        Rig rig;
        ClrEol(rig.door, at[0], at[1], 0);
        EXPECT_TRUE(rig.line.writes().empty());
        EXPECT_TRUE(rig.console.log().empty());
        EXPECT_EQ(rig.door.rec.cursorRow, 4);
        EXPECT_EQ(rig.door.rec.cursorCol, 9);
    }
}

TEST(ClrEol, WithACallerTheKitCursorMovesToTheErasedPlace) {
    Rig rig;
    ClrEol(rig.door, 12, 30, 1);
    // Sent before the erase to get to the place and again after it to leave the cursor there in
    // reset colours. The last argument picks the background: 1 gives 44, 0 gives 40.
    const std::string place = "\x1b[12;30f\x1b[0;30;40m\x1b[0m";
    const std::string erase = "\x1b[1;37;44m\x1b[0K";
    EXPECT_EQ(rig.line.writes(), (std::vector<std::string>{place, erase, place}));
    EXPECT_EQ(rig.door.rec.cursorRow, 12);
    EXPECT_EQ(rig.door.rec.cursorCol, 30);
    EXPECT_EQ(rig.console.CursorRow(), 12);
    EXPECT_EQ(rig.console.CursorCol(), 30);
    // The sysop's screen is erased from the same place and does not get a line end, which
    // on row 23 would scroll it away from what the caller sees.
    ASSERT_GE(rig.console.log().size(), 2u);
    EXPECT_EQ(rig.console.log()[0], "cursor 12,30");
    EXPECT_EQ(rig.console.log()[1], "write " + erase);
    for (const std::string& e : rig.console.log()) EXPECT_NE(e, "newline");
}

TEST(ClrEol, PlainCallerStillGetsTheEraseSequence) {
    Rig rig;
    rig.door.rec.ansiTerminal = 0;
    ClrEol(rig.door, 23, 1, 0);
    EXPECT_EQ(rig.line.writes(), std::vector<std::string>{"\x1b[1;37;40m\x1b[0K"});
    EXPECT_EQ(rig.door.rec.cursorRow, 23);
    EXPECT_EQ(rig.door.rec.cursorCol, 1);
}

TEST(ClrEol, LocalModeLeavesTheKitCursorWhereItWas) {
    Rig rig;
    rig.door.rec.localMode = 1;
    ClrEol(rig.door, 23, 1, 0);
    EXPECT_TRUE(rig.line.writes().empty());
    EXPECT_EQ(rig.door.rec.cursorRow, 4);
    EXPECT_EQ(rig.door.rec.cursorCol, 9);
    // The erase itself happens at 23,1, so the screen's cursor has to be brought back afterwards.
    EXPECT_EQ(rig.console.CursorRow(), 4);
    EXPECT_EQ(rig.console.CursorCol(), 9);
    EXPECT_EQ(rig.console.log()[0], "cursor 23,1");
    EXPECT_EQ(rig.console.log()[1], "write \x1b[1;37;40m\x1b[0K");
}

}  // namespace
}  // namespace hw
