/*
 * Draws known cells on the session's spy console, has ScrSave copy the screen into a vector, and
 * compares the resulting words, which run row by row with the attribute in the high byte.
 */
#include "kit/display/scrsave.h"

#include <gtest/gtest.h>

#include "tests/support/door_rig.h"

namespace hw {
namespace {

struct ScrSaveTest : ::testing::Test {
    test::SessionDoor session;
    test::SpyConsole& console = session.console;
    Door& door = session.door;
};

TEST_F(ScrSaveTest, YellowOnBlueAAtTheTopLeftIsCellZero) {
    console.SetWindow(1, 23);
    console.Write("\x1b[1;1H\x1b[1;33;44mA");
    std::vector<uint16_t> buffer;  // too short: sized by the copy
    ScrSave(door, buffer, 0, 1);
    ASSERT_EQ(buffer.size(), 2000u);
    // Blue background 1 and bright yellow 14 give attribute 0x1E; 'A' is 0x41.
    EXPECT_EQ(buffer[0], 0x1E41);
    EXPECT_EQ(buffer[1], 0x0720);
}

TEST_F(ScrSaveTest, BottomRightIsCell1999AndStatusRowsAreIncluded) {
    console.SetWindow(1, 25);
    console.SetCursor(25, 80);
    console.SetAttr(PcAttr(0, 7));
    console.Write("Z");
    console.PutCell(24, 1, '5', PcAttr(14, 4));
    std::vector<uint16_t> buffer(2000, 0xFFFF);
    ScrSave(door, buffer, 0, 0);
    EXPECT_EQ(buffer[1999], 0x705A);
    // Row 24, column 1 is cell 23 * 80 + 0 = 1840.
    EXPECT_EQ(buffer[1840], 0x4E35);
    EXPECT_EQ(buffer[1998], 0x0720);
    // Every cell is the console's.
    for (int k = 0; k < 2000; ++k) ASSERT_EQ(buffer[static_cast<size_t>(k)], console.Cell(k)) << k;
}

}  // namespace
}  // namespace hw
