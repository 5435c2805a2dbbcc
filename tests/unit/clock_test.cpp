// The local time of the system clock: converted once per minute, and still right across
// minutes, a clock set back, and zones whose seconds are not the clock's.
#include <gtest/gtest.h>

#include <ctime>

#include "kit/core/clock.h"

namespace hw {
namespace {

// A zone with a fixed offset, counting its conversions.
struct FixedZone {
    int offsetSeconds{0};
    int conversions{0};
    tm operator()(time_t t) {
        ++conversions;
        const time_t local = t + offsetSeconds;
        tm parts{};
        gmtime_r(&local, &parts);
        return parts;
    }
};

LocalTime Expected(time_t t, int offsetSeconds) {
    FixedZone zone{offsetSeconds};
    LocalTimeCache fresh;
    return fresh.At(t, zone);
}

void ExpectSame(const LocalTime& a, const LocalTime& b, time_t t) {
    EXPECT_EQ(a.year, b.year) << t;
    EXPECT_EQ(a.month, b.month) << t;
    EXPECT_EQ(a.day, b.day) << t;
    EXPECT_EQ(a.hour, b.hour) << t;
    EXPECT_EQ(a.minute, b.minute) << t;
    EXPECT_EQ(a.second, b.second) << t;
}

TEST(LocalTimeCache, ConvertsOncePerMinuteAndAgreesWithEveryConversion) {
    // 23:59:58 on the last day of 1999 in a zone two hours ahead: the walk crosses a
    // minute, an hour, a day and a year.
    const time_t start = 946684798 - 7200;
    FixedZone zone{7200};
    LocalTimeCache cache;
    for (time_t t = start; t < start + 120; ++t) ExpectSame(cache.At(t, zone), Expected(t, 7200), t);
    EXPECT_EQ(zone.conversions, 3);  // the minutes 23:59, 00:00 and 00:01

    // The time of day alone, as a key asks for it, from the same conversions.
    FixedZone secondsZone{7200};
    LocalTimeCache seconds;
    for (time_t t = start; t < start + 120; ++t) {
        const LocalTime e = Expected(t, 7200);
        EXPECT_EQ(seconds.SecondsOfDayAt(t, secondsZone), e.hour * 3600 + e.minute * 60 + e.second) << t;
    }
    EXPECT_EQ(secondsZone.conversions, 3);
}

TEST(LocalTimeCache, AClockSetBackConvertsAgain) {
    FixedZone zone{0};
    LocalTimeCache cache;
    const time_t t = 1'000'000'020;
    cache.At(t, zone);
    ExpectSame(cache.At(t - 5, zone), Expected(t - 5, 0), t - 5);
    EXPECT_EQ(zone.conversions, 2);
}

TEST(LocalTimeCache, AZoneWhoseSecondsAreNotTheClocksConvertsEveryTime) {
    // An offset of 19 minutes 32 seconds, as the old local mean times have: the local
    // minute turns 8 seconds into the clock's.
    FixedZone zone{19 * 60 + 32};
    LocalTimeCache cache;
    const time_t start = 1'000'000'000 - 20;  // 20 seconds into a minute of the clock
    for (time_t t = start; t < start + 10; ++t)
        ExpectSame(cache.At(t, zone), Expected(t, zone.offsetSeconds), t);
    EXPECT_EQ(zone.conversions, 10);
}

}  // namespace
}  // namespace hw
