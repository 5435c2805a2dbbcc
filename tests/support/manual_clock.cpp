// manual_clock — see the header.
#include "tests/support/manual_clock.h"

#include <unistd.h>

#include <ctime>
#include <string>

namespace hw::test {

// Simulates time for tests: a wait moves the clock forward instead of sleeping, unless it watches
// a child process, and scheduled actions run once the clock reaches them. One counter serves
// deadlines and another the time of day; Advance moves both, while SetTime changes only the time
// of day.
ManualClock::ManualClock(int hour, int minute, int second) { SetTime(hour, minute, second); }

void ManualClock::SetTime(int hour, int minute, int second) {
    dayMs_ = ((hour * 60 + minute) * 60 + second) * 1000LL;
}

void ManualClock::Advance(int64_t ms) {
    nowMs_ += ms;
    dayMs_ += ms;
    // 23:59:59 plus 2000 ms leaves 00:00:01 and one more day in dayOffset_.
    while (dayMs_ >= 86'400'000) {
        dayMs_ -= 86'400'000;
        ++dayOffset_;
    }
}

int64_t ManualClock::UnixSeconds() {
    const LocalTime t = Local();
    tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    // timegm reads the parts as UTC, so the result does not depend on the machine's time zone.
    return static_cast<int64_t>(timegm(&parts));
}

LocalTime ManualClock::Local() {
    int64_t s = dayMs_ / 1000;
    // The date only matters for log lines; 22 December 2026 plus whole days passed.
    int day = 22 + dayOffset_;
    int month = 12, year = 2026;
    // Ten days on, 22 + 10 = 32 becomes 1 January 2027.
    while (day > 31) {
        day -= 31;
        month = month == 12 ? 1 : month + 1;
        if (month == 1) ++year;
    }
    return LocalTime{year, month, day, static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                     static_cast<int>(s % 60)};
}

void ManualClock::At(int64_t msFromStart, std::function<void()> action) {
    // Actions set for the same moment run in the order they were added.
    script_.emplace(originMs_ + msFromStart, std::move(action));
}


namespace {

bool IsPidFd(int fd) {
    char target[64] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 && std::string(target, static_cast<size_t>(n)) == "anon_inode:[pidfd]";
}

}  // namespace

int ManualClock::Wait(std::span<pollfd> fds, int64_t deadlineMs, int64_t /*nowMs*/) {
    ++waits;
    if (onWait) onWait();
    for (const pollfd& p : fds) polled.push_back(p.fd);
    // The next scheduled action cuts the wait short, as a key arriving would.
    if (!script_.empty() && (deadlineMs < 0 || script_.begin()->first < deadlineMs))
        deadlineMs = script_.begin()->first;
    for (pollfd& p : fds) p.revents = 0;
    bool child = false;
    for (const pollfd& p : fds) child = child || IsPidFd(p.fd);
    const int64_t left = deadlineMs < 0 ? -1 : deadlineMs > nowMs_ ? deadlineMs - nowMs_ : 0;
    // A child runs in real time, so its pidfd gets a real wait, without limit at -1; other waits
    // only look.
    const int timeout = child ? static_cast<int>(left) : 0;
    int n = fds.empty() ? 0 : poll(fds.data(), fds.size(), timeout);
    if (n < 0 && child) return -1;  // a signal, as the real clock reports it
    // With nothing ready, time jumps: at 1000, a deadline of 5000 and an action due at 3000 move
    // the clock to 3000.
    if (n <= 0) {
        n = 0;
        int64_t target = deadlineMs >= 0 ? deadlineMs : nowMs_ + idleJumpMs;
        if (target > nowMs_) Advance(target - nowMs_);
    }
    while (!script_.empty() && script_.begin()->first <= nowMs_) {
        auto action = std::move(script_.begin()->second);
        // Removed before it runs, so the action may schedule another; one already due runs in this
        // same loop.
        script_.erase(script_.begin());
        action();
    }
    return n;
}

}  // namespace hw::test
