// hngwrk — the time refresh of the caller record and the kit's small utility routines:
// seconds of day, waits in PC clock ticks, input flushing, the system version, attribute
// bytes and the large letters. Start-up and shut-down live in start_door.cpp and end_door.cpp.
#include "kit/core/hngwrk.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "kit/core/font8x8.h"
#include "kit/core/numbers.h"
#include "kit/core/wait.h"

namespace hw {

namespace {

int16_t ClampToInt16(int32_t v) {
    if (v > INT16_MAX) return INT16_MAX;
    if (v < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(v);
}


}  // namespace

int64_t TickSecondsToMs(int32_t n) { return static_cast<int64_t>(n) * 18 * 10000 / 182; }

void SetExitCode(Door& door, int code) { door.exitCode = code; }

int16_t MinuteOfDay(std::string_view hhmm) {
    std::string_view hours = hhmm.substr(0, 2);
    std::string_view minutes = hhmm.size() >= 2 ? hhmm.substr(hhmm.size() - 2) : hhmm;
    return ToInt16(RoundHalfEven(NumericValue(hours)) * 60 + RoundHalfEven(NumericValue(minutes)));
}

void RefreshTimes(Door& door) {
    CallerRecord& rec = door.rec;
    const LocalTime now = door.clock.Local();
    int32_t current = now.hour * 60 + now.minute;
    // The door started before midnight: count on into the next day.
    if (current < rec.doorStartMinute) current += 1440;
    rec.currentMinute = ClampToInt16(current);
    rec.minutesInDoor = ClampToInt16(current - rec.doorStartMinute);
    int32_t used = current - rec.logonMinute;
    if (used < 0) used += 1440;
    rec.minutesUsed = ClampToInt16(used);
    // Worked out in 32 bits and held at the 16-bit limit: a sysop who hands out a great deal
    // of time must not turn the caller's minutes into an overflow fault.
    int32_t remaining = int32_t{rec.minutesLeft} - rec.sysopTimeAdjust - rec.minutesInDoor;
    rec.minutesRemaining = remaining < 1 ? int16_t{0} : ClampToInt16(remaining);
}

int32_t IdleSeconds(int32_t now, int32_t lastKey) {
    // A caller idle across midnight is still timed out (and the line still refreshed)
    // instead of gaining a free day.
    int32_t idle = now - lastKey;
    if (idle < 0) idle += kSecondsPerDay;
    return idle > kSecondsPerDay / 2 && now < lastKey ? 0 : idle;
}

void WaitSeconds(Door& door, int16_t n) {
    Guard(door, [&] {
        if (n <= 0) return;
        const int64_t deadline = door.clock.NowMs() + TickSecondsToMs(n);
        // A stop signal wakes the wait early; it simply goes on to the deadline, and the
        // guard acts on the signal once the routine returns.
        while (door.clock.NowMs() < deadline) Wait(door, WaitFor{.deadlineMs = deadline});
    });
}

void FlushInput(Door& door, int16_t which) {
    Guard(door, [&] {
        if (which != 2 && door.line.IsOpen()) door.line.PurgeInput();
        if (which != 1)
            while (!door.console.ReadKey().empty()) {
            }
    });
}

void DosVersion(int16_t& major, int16_t& minor) {
    utsname u{};
    major = 0;
    minor = 0;
    if (::uname(&u) == 0) {
        // The kernel release: "6.1.0-18-amd64" is 6 and 1.
        char* end = nullptr;
        long ma = std::strtol(u.release, &end, 10);
        long mi = (end && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
        major = ClampToInt16(static_cast<int32_t>(ma));
        minor = ClampToInt16(static_cast<int32_t>(mi));
    }
    if (major == 0) major = 1;
}

void MakeAttribute(int16_t fg, int16_t bg, int16_t& attr) {
    attr = static_cast<int16_t>((fg & 15) + 16 * (bg & 15) + ((fg & 16) ? 128 : 0));
}

void BigLetters(Door& door, std::string_view text, std::string_view fill, int16_t row,
                int16_t col, int16_t attr) {
    const uint8_t ch = fill.empty() ? uint8_t{219} : static_cast<uint8_t>(fill[0]);
    const uint8_t a = static_cast<uint8_t>(attr);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<uint8_t>(text[i]);
        if (code >= 128) continue;  // the font holds shapes for 0-127 only
        for (int r = 0; r < 8; ++r) {
            const uint8_t bits = kFont8x8[code][r];
            for (int c = 0; c < 8; ++c) {
                if (!(bits & (0x80 >> c))) continue;
                const int y = row + r;
                const int x = col + static_cast<int>(i) * 8 + c;
                if (y >= 1 && y <= 25 && x >= 1 && x <= 80) door.console.PutCell(y, x, ch, a);
            }
        }
    }
}

}  // namespace hw
