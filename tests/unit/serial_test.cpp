// The kit's serial routines over the door's line.
#include "kit/serial/serial.h"

#include <gtest/gtest.h>

#include "tests/support/door_rig.h"

namespace hw {
namespace {

using SerialFixture = test::DoorRig<>;

TEST(Serial, RoutinesReachTheLineWithTheKitsValues) {
    SerialFixture f;
    int16_t word = 0;
    // The last argument selects driver mode: with 1 the open overwrites the word with its reply,
    // with 0 the word keeps its value.
    SerialOpen(f.door, 2, word, 0, 0, 0, 3, 1);
    EXPECT_EQ(word, 0x1954);
    EXPECT_EQ(f.line.lastPort(), 2);
    EXPECT_TRUE(f.line.lastFossil());
    EXPECT_TRUE(f.line.dtr()) << "DTR is up after the open";

    EXPECT_FALSE(SerialDataWaiting(f.door));
    EXPECT_EQ(SerialReadByte(f.door), 0) << "no byte reads as 0";
    // The literal is split because a hex escape would otherwise take in the 'a' as another digit.
    // Byte 0xFF has to come back as 255, not as a negative "no byte" value.
    f.line.Feed("\xff" "a");
    EXPECT_TRUE(SerialDataWaiting(f.door));
    EXPECT_EQ(SerialReadByte(f.door), 255);
    f.line.Feed("b");
    // The 'a' fed earlier is still unread, so the purge has two bytes to drop.
    SerialPurgeInput(f.door);
    EXPECT_FALSE(SerialDataWaiting(f.door));

    SerialSetDtr(f.door, 0);
    SerialSetDtr(f.door, 1);
    // Only the two explicit calls are listed; the rise at the open does not count as a change.
    EXPECT_EQ(f.line.dtrChanges(), (std::vector<bool>{false, true}));

    SerialWrite(f.door, "ATH1\r\n");
    EXPECT_EQ(f.line.writes().back(), "ATH1\r\n");
    EXPECT_FALSE(SerialCarrierLost(f.door));
    SerialClose(f.door);
    EXPECT_EQ(f.line.closes(), 1);
    EXPECT_FALSE(SerialCarrierLost(f.door)) << "no port open";
}

TEST(Serial, DirectModeLeavesTheIrqWordAlone) {
    SerialFixture f;
    int16_t irq = 5;
    SerialOpen(f.door, 1, irq, 0, 0, 0, 3, 0);
    EXPECT_EQ(irq, 5);
    EXPECT_FALSE(f.line.lastFossil());
}

TEST(Serial, CarrierCutInsideAWriteIsActedOnAfterTheRoutineOnlyWhileEnabled) {
    struct Case {
        std::string_view name;
        bool enabled;
        bool handled;
    };
    const Case cases[] = {
        {"notice enabled", true, true},
        {"notice disabled for the kit's own hang-up", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SerialFixture f;
        f.door.rec.endOnCarrierLoss = 0;  // carrier loss turns the door local instead of ending it
        int16_t word = 0;
        SerialOpen(f.door, 1, word, 0, 0, 0, 3, 1);
        f.door.carrierNoticeEnabled = c.enabled;
        // The cut falls inside the text: of the nine bytes of "Thank you", four get out.
        f.line.CutCarrierAfter(4);
        SerialWrite(f.door, "Thank you");
        EXPECT_EQ(f.line.output(), "Than");
        EXPECT_EQ(f.door.rec.carrierLost != 0, c.handled);
        EXPECT_EQ(f.door.rec.localMode != 0, c.handled);
        // Acting on the loss closes the line as well as setting both flags; with the notice
        // disabled, the line stays open and both flags stay 0.
        EXPECT_EQ(f.line.IsOpen(), !c.handled);
    }
}

}  // namespace
}  // namespace hw
