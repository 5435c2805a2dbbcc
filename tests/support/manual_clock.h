// manual_clock — the Clock of every test door: time stands still until a wait, which polls
// the descriptors without blocking and, when nothing is ready, jumps to the deadline. A test
// may schedule actions at moments of the clock (keys or caller bytes arriving); a wait
// stops at the next one, so a door waiting for input sees it arrive on time. A wait
// for a child process (a pidfd among the descriptors) runs in real time instead, as the
// child does: it blocks for real, up to the deadline's distance.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "kit/core/clock.h"

namespace hw::test {

class ManualClock final : public Clock {
public:
    /// Starts at the given local time of day (date 2026-12-22).
    explicit ManualClock(int hour = 10, int minute = 0, int second = 0);
    int64_t NowMs() override { return nowMs_; }
    LocalTime Local() override;
    TimeOfDay TimeOfDayNow() override {
        return {static_cast<int32_t>(dayMs_ / 1000), static_cast<int32_t>(dayMs_ % 1000)};
    }
    /// The clock's local time read as UTC, so that a test's UTC times do not depend on the
    /// machine's zone.
    int64_t UnixSeconds() override;

    /// Moves time forward (across midnight into the next day as needed), outside any wait
    /// (a child program running, say).
    void Advance(int64_t ms);
    void SetTime(int hour, int minute, int second);

    /// Runs action once the clock has reached ms after its start (during the first wait
    /// that reaches it).
    void At(int64_t msFromStart, std::function<void()> action);
    void AtSecond(int64_t s, std::function<void()> action) { At(s * 1000, std::move(action)); }
    int64_t ElapsedMs() const { return nowMs_ - originMs_; }

    /// Longest single jump a wait without deadline makes (default one hour).
    int64_t idleJumpMs{3600 * 1000};
    int waits{0};  ///< how many waits were made
    /// Called at the start of every wait, before the descriptors are looked at (a test's
    /// way of making something happen just as the door goes to sleep).
    std::function<void()> onWait;
    std::vector<int> polled;  ///< every descriptor handed to a wait, in order

protected:
    int Wait(std::span<pollfd> fds, int64_t deadlineMs, int64_t nowMs) override;

private:
    static constexpr int64_t kOriginMs = 1'000'000;
    int64_t nowMs_{kOriginMs};
    int64_t originMs_{kOriginMs};
    int64_t dayMs_{0};  ///< ms since midnight of the day
    int dayOffset_{0};
    std::multimap<int64_t, std::function<void()>> script_;
};

}  // namespace hw::test
