// last_message_test — the wait after a message the caller must see: its length, a key from
// either side ending it, a hang-up ending it at once, and nothing in local mode.
#include "kit/core/session/last_message.h"

#include <gtest/gtest.h>

#include "tests/support/door_rig.h"

namespace hw {
namespace {

TEST(HoldLastMessage, WaitsUnlessAKeyOrAHangUpEndsIt) {
    struct Case {
        const char* name;
        std::function<void(test::ConsoleDoor&)> during;  // at 1 s
        int64_t waitedMs;
    };
    const Case cases[] = {
        {"nothing", [](test::ConsoleDoor&) {}, 3000},
        {"a caller's key", [](test::ConsoleDoor& d) { d.line.Feed("x"); }, 1000},
        {"the sysop's key", [](test::ConsoleDoor& d) { d.console.InjectKey("x"); }, 1000},
        {"a hang-up", [](test::ConsoleDoor& d) { d.line.DropCarrier(); }, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConsoleDoor d;
        d.clock.At(1000, [&] { c.during(d); });
        const int64_t start = d.clock.NowMs();
        d.Run([&] { HoldLastMessage(d.door); });
        EXPECT_EQ(d.clock.NowMs() - start, c.waitedMs);
    }
}

TEST(HoldLastMessage, NothingInLocalMode) {
    test::ConsoleDoor d;
    d.MakeLocal();
    const int64_t start = d.clock.NowMs();
    ASSERT_TRUE(d.Run([&] { HoldLastMessage(d.door); }));
    EXPECT_EQ(d.clock.NowMs(), start);
}

}  // namespace
}  // namespace hw
