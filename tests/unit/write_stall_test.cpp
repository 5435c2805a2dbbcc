// write_stall_test — a caller who stops reading: the door waits for room in its one wait,
// where the sysop's end key still acts; nothing more goes to the stalled line.
#include <gtest/gtest.h>

#include "kit/display/display.h"
#include "kit/serial/serial.h"
#include "tests/support/door_rig.h"

namespace hw::test {
namespace {

const std::string kF8 = std::string("\0", 1) + static_cast<char>(scan::kF8);

TEST(WriteStall, TheEndKeyEndsTheCallAtOnceAndNothingMoreIsSent) {
    ConsoleDoor d;
    d.line.Stall();
    d.clock.AtSecond(10, [&] { d.console.InjectKey("x"); });  // dropped during the stall
    d.clock.AtSecond(10, [&] { d.console.InjectKey(kF8); });
    const size_t writesBefore = d.line.writes().size();
    EXPECT_FALSE(d.Run([&] { DisplayText(d.door, "A long screen", 15, 0, 0, 0, 0, 0, 1, 0, 0, 0); }));
    EXPECT_EQ(d.clock.ElapsedMs(), 10'000) << "acted on at once, not at the 30-second limit";
    EXPECT_TRUE(d.line.abandoned());
    EXPECT_EQ(d.line.writes().size(), writesBefore) << "not even the goodbye reaches the line";
    EXPECT_EQ(d.console.PendingKeys(), 0u);
}

TEST(WriteStall, HalfAMinuteWithoutAByteTakenIsTheCallerGone) {
    ConsoleDoor d;
    d.line.Stall();
    d.clock.AtSecond(10, [&] { d.console.InjectKey("x"); });  // any other key changes nothing
    EXPECT_FALSE(d.Run([&] { DisplayText(d.door, "A long screen", 15, 0, 0, 0, 0, 0, 1, 0, 0, 0); }));
    EXPECT_EQ(d.clock.ElapsedMs(), 30'000);
    EXPECT_NE(d.door.rec.carrierLost, 0) << "ended as carrier loss, with the write-back";
}

}  // namespace
}  // namespace hw::test
