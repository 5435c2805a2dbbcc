// clock — the time-of-day and waiting seam. The system clock reads the wall clock and waits
// in ppoll(); the tests' manual clock jumps to each deadline instead of waiting. Nothing
// else in the kit reads the time or blocks.
#pragma once

#include <poll.h>

#include <cstdint>
#include <span>

namespace hw {

/// Local calendar date and time of day.
struct LocalTime {
    int year{1980}, month{1}, day{1};
    int hour{0}, minute{0}, second{0};
};

class Clock {
public:
    virtual ~Clock() = default;
    /// Monotonic milliseconds; only differences mean anything.
    virtual int64_t NowMs() = 0;
    /// The local date and time of day now.
    virtual LocalTime Local() = 0;
    /// Blocks until one of fds is ready or the monotonic deadline (NowMs value; -1 = none)
    /// passes; fills revents and returns the number of ready descriptors (0 at the deadline).
    /// An interrupting signal returns -1 so the caller can look at the signal flag.
    int WaitReadable(std::span<pollfd> fds, int64_t deadlineMs) {
        ++waits_;
        return Wait(fds, deadlineMs);
    }
    /// Waits begun so far. What the line learned at a look holds until the next wait (or a
    /// little time), so the passes between two waits need not ask the descriptor again.
    uint64_t WaitCount() const { return waits_; }

protected:
    virtual int Wait(std::span<pollfd> fds, int64_t deadlineMs) = 0;

private:
    uint64_t waits_{0};
};

/// The real clock: steady clock, localtime_r and ppoll.
class SystemClock final : public Clock {
public:
    int64_t NowMs() override;
    LocalTime Local() override;

protected:
    int Wait(std::span<pollfd> fds, int64_t deadlineMs) override;
};

}  // namespace hw
