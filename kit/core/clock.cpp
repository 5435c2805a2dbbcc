// clock — the system clock.
#include "kit/core/clock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace hw {

// Deadlines are measured on the steady clock NowMs reads, so resetting the system date shifts
// Local but not a running Wait.
int64_t SystemClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

tm LocalParts(time_t t) {
    tm parts{};
    localtime_r(&t, &parts);
    return parts;
}

// The real-time clock to the nanosecond: the seconds of the time of day and the part of
// the second from one reading (time() may still give the last second for a moment after
// this clock has turned, and the two must agree).
timespec RealTime() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

}  // namespace

LocalTime SystemClock::Local() { return local_.At(RealTime().tv_sec, LocalParts); }

TimeOfDay SystemClock::TimeOfDayNow() {
    const timespec ts = RealTime();
    return {local_.SecondsOfDayAt(ts.tv_sec, LocalParts), static_cast<int32_t>(ts.tv_nsec / 1'000'000)};
}

int64_t Clock::UnixSeconds() {
    const LocalTime t = Local();
    tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    parts.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&parts));
}

int64_t SystemClock::UnixSeconds() { return static_cast<int64_t>(time(nullptr)); }

// ppoll writes every revents itself, the none of a descriptor not ready included.
int SystemClock::Wait(std::span<pollfd> fds, int64_t deadlineMs, int64_t nowMs) {
    timespec ts{};
    timespec* tsp = nullptr;
    if (deadlineMs >= 0) {
        int64_t left = deadlineMs - (nowMs >= 0 ? nowMs : NowMs());
        if (left < 0) left = 0;
        ts.tv_sec = left / 1000;
        ts.tv_nsec = (left % 1000) * 1000000;
        tsp = &ts;
    }
    // The system call itself: the library's wrapper copies the timeout first and brackets
    // the call for thread cancellation, which this single-threaded door has no use for, on
    // the one wait every key makes. The kernel may write the time left into ts, a copy.
    const long n = syscall(SYS_ppoll, fds.data(), fds.size(), tsp, nullptr, 0);
    if (n < 0) return errno == EINTR ? -1 : 0;
    return static_cast<int>(n);
}

}  // namespace hw
