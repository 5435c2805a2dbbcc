// clock — the time-of-day and waiting seam. The system clock reads the wall clock and waits
// in ppoll(); the tests' manual clock jumps to each deadline instead of waiting. Everything
// the session times (the time limit, inactivity, the pauses, the line's waits, the status
// lines' clock) reads the time and waits through it. Three places read the system's clocks
// themselves, none of them a session time a test must move: the age of a stale temporary
// (files), the start of this process for the pty age check (proc_files), and the keeper after
// its fork, which has no Door (child_wait). Besides the waits here, the door blocks only in
// the sysop console's bounded wait for a stalled terminal (terminal_console).
#pragma once

#include <poll.h>

#include <cstdint>
#include <ctime>
#include <span>

namespace hw {

/// Local calendar date and time of day.
struct LocalTime {
    int year{1980}, month{1}, day{1};
    int hour{0}, minute{0}, second{0};
};

/// A time of day: seconds since local midnight, and the milliseconds into that second
/// (-1: not known).
struct TimeOfDay {
    int32_t seconds{0};
    int32_t msIntoSecond{-1};
};

/// The local time of t, asking convert (localtime_r's shape: t to a struct tm) once per
/// minute. The door asks for the local time several times per key, and localtime_r costs
/// more than all the rest of a key's work. A zone changes its offset only at whole minutes,
/// so within the minute of the last answer the local time moves exactly as the seconds do.
/// That holds only where the local seconds are the clock's (whole-minute offsets, no leap
/// seconds in the zone data); elsewhere every call converts.
class LocalTimeCache {
public:
    template <class Convert>
    LocalTime At(time_t t, Convert&& convert) {
        if (t / 60 == minute_ && t >= t_) {
            LocalTime now = last_;
            now.second += static_cast<int>(t - t_);
            return now;
        }
        Refresh(t, convert);
        return last_;
    }
    /// At(t)'s time of day in seconds since midnight.
    template <class Convert>
    int32_t SecondsOfDayAt(time_t t, Convert&& convert) {
        if (t / 60 != minute_ || t < t_) Refresh(t, convert);
        return secondsOfDay_ + static_cast<int32_t>(t - t_);
    }

private:
    template <class Convert>
    void Refresh(time_t t, Convert& convert) {
        const tm parts = convert(t);
        last_ = LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
        t_ = t;
        secondsOfDay_ = last_.hour * 3600 + last_.minute * 60 + last_.second;
        minute_ = t >= 0 && parts.tm_sec == t % 60 ? t / 60 : -1;
    }

    int64_t minute_{-1};  // the minute (t / 60) the last answer holds for; -1: none
    time_t t_{0};
    LocalTime last_{};
    int32_t secondsOfDay_{0};  ///< last_'s time of day in seconds
};

class Clock {
public:
    virtual ~Clock() = default;
    /// Monotonic milliseconds; only differences mean anything.
    virtual int64_t NowMs() = 0;
    /// The local date and time of day now.
    virtual LocalTime Local() = 0;
    /// The local time of day now, as line input asks for it on every key: seconds since
    /// midnight and, where the clock knows it, the milliseconds since that second began
    /// (-1 where it does not). By default Local()'s time of day, without the milliseconds.
    virtual TimeOfDay TimeOfDayNow() {
        const LocalTime t = Local();
        return {t.hour * 3600 + t.minute * 60 + t.second, -1};
    }
    /// Seconds since 1970-01-01 00:00 UTC now, for a time a drop file gives in UTC. By
    /// default the local time read back through the zone (mktime).
    virtual int64_t UnixSeconds();
    /// Blocks until one of fds is ready or the monotonic deadline (NowMs value; -1 = none)
    /// passes; fills revents and returns the number of ready descriptors (0 at the deadline).
    /// An interrupting signal returns -1 so the caller can look at the signal flag. nowMs:
    /// NowMs as the caller read it moments ago, which the deadline is reckoned from; -1 to
    /// read it here. revents means something only when the answer is above 0.
    int WaitReadable(std::span<pollfd> fds, int64_t deadlineMs, int64_t nowMs = -1) {
        ++waits_;
        return Wait(fds, deadlineMs, nowMs);
    }
    /// Waits begun so far. What the line learned at a look holds until the next wait (or a
    /// little time), so the passes between two waits need not ask the descriptor again.
    uint64_t WaitCount() const { return waits_; }

protected:
    virtual int Wait(std::span<pollfd> fds, int64_t deadlineMs, int64_t nowMs) = 0;

private:
    uint64_t waits_{0};
};

/// The real clock: the steady clock, the real-time clock through localtime_r, and ppoll.
class SystemClock final : public Clock {
public:
    int64_t NowMs() override;
    LocalTime Local() override;
    TimeOfDay TimeOfDayNow() override;
    int64_t UnixSeconds() override;

protected:
    int Wait(std::span<pollfd> fds, int64_t deadlineMs, int64_t nowMs) override;

private:
    LocalTimeCache local_;
};

}  // namespace hw
