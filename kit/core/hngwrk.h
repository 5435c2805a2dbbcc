// hngwrk — the kit's small routines every part uses: the time refresh of the caller record,
// seconds of day, waits in PC clock ticks, input flushing, attribute bytes, the large letters.
// Start-up and shut-down live in kit/core/session/.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Location codes of the session core's steps in the error log.
namespace loc {
inline constexpr int16_t kCommandLine = 1;
inline constexpr int16_t kConfigFile = 10;
inline constexpr int16_t kConfigPortNode = 11;
inline constexpr int16_t kSerialOpen = 12;
inline constexpr int16_t kShutDown = 90;
inline constexpr int16_t kTimeCheck = 95;
}  // namespace loc

/// The code the coming end of the process reports.
void SetExitCode(Door& door, int code);

/// The time refresh: currentMinute, minutesInDoor, minutesUsed, minutesRemaining.
void RefreshTimes(Door& door);

/// Minute of day of an "HH:MM" text: number of the first two characters x 60 plus the last two.
int16_t MinuteOfDay(std::string_view hhmm);

/// 1 = discard serial input, 2 = discard local keys, anything else both.
void FlushInput(Door& door, int16_t which);
/// Seconds in a day: the range of SecondsOfDay.
inline constexpr int32_t kSecondsPerDay = 86400;
/// Seconds since local midnight, 0-86399.
inline int32_t SecondsOfDay(Door& door) { return door.clock.TimeOfDayNow().seconds; }
/// Seconds since the last key, from two SecondsOfDay readings: the one rule of the watch's
/// inactivity limit, its line refresh and what a node tells an attaching sysop. A last key
/// before midnight is yesterday's; one apparently more than half a day ahead is a clock set
/// back (the end of summer time), which counts as no idle time rather than a day of it.
int32_t IdleSeconds(int32_t now, int32_t lastKey);
/// Milliseconds of n kit seconds: 18 ticks each of the 18.2 Hz PC clock (989 ms a second).
int64_t TickSecondsToMs(int32_t n);
/// Waits n seconds of 18 ticks of the 18.2 Hz PC clock each.
void WaitSeconds(Door& door, int16_t n);
/// Operating-system version (Linux kernel major and minor).
void DosVersion(int16_t& major, int16_t& minor);
/// (fg AND 15) + 16 x (bg AND 15) + 128 when fg AND 16.
void MakeAttribute(int16_t fg, int16_t bg, int16_t& attr);
/// Large 8x8 letters on the local screen only.
void BigLetters(Door& door, std::string_view text, std::string_view fill, int16_t row,
                int16_t col, int16_t attr);

}  // namespace hw
