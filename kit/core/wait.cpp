// wait — one poll over the line, the keyboard, the console's service descriptor, the stop
// signal's descriptor and the caller's own descriptors, through the clock seam.
#include "kit/core/wait.h"

#include <array>
#include <vector>

#include "kit/core/signals.h"

namespace hw {

namespace {

class PollSet {
public:
    explicit PollSet(size_t capacity) {
        if (capacity > local_.size()) {
            heap_.resize(capacity);
            fds_ = heap_.data();
        }
    }
    size_t size() const { return size_; }
    void push_back(const pollfd& p) { fds_[size_++] = p; }
    pollfd& operator[](size_t i) { return fds_[i]; }
    std::span<pollfd> all() { return {fds_, size_}; }

private:
    std::array<pollfd, 8> local_;  // filled as pushed
    std::vector<pollfd> heap_;
    pollfd* fds_{local_.data()};
    size_t size_{0};
};

// One poll. serviceReady: the console's service descriptor is ready (not yet handled).
// nowMs: NowMs read moments ago, or -1.
Woken WaitOnce(Door& door, const WaitFor& what, int64_t nowMs, bool& serviceReady) {
    int64_t deadline = what.deadlineMs;
    auto earlier = [&deadline](int64_t t) {
        if (t >= 0 && (deadline < 0 || t < deadline)) deadline = t;
    };

    // The fixed four first, then the caller's. The echo path waits here for every key, so
    // the usual handful of descriptors lives on the stack.
    PollSet fds(4 + what.extra.size());
    int lineIndex = -1, keysIndex = -1, hangupIndex = -1, serviceIndex = -1;
    const bool lineWatched = (what.line || what.lineHangup) && door.rec.localMode == 0;
    const int lineFd = lineWatched ? door.line.PollFd() : -1;
    if (lineFd >= 0) {
        lineIndex = static_cast<int>(fds.size());
        // POLLHUP and POLLERR are reported whatever is asked; POLLRDHUP is a socket's.
        fds.push_back({lineFd, static_cast<short>(what.line ? POLLIN : POLLRDHUP), 0});
    }
    if (what.keys) {
        if (const int keysFd = door.console.InputFd(); keysFd >= 0) {
            keysIndex = static_cast<int>(fds.size());
            fds.push_back({keysFd, POLLIN, 0});
        }
        earlier(door.console.KeyDeadlineMs());
    }
    if (const int serviceFd = door.console.ServiceFd(); serviceFd >= 0) {
        serviceIndex = static_cast<int>(fds.size());
        fds.push_back({serviceFd, POLLIN, 0});
    }
    // A stop signal that lands between the caller's last check and this wait would
    // otherwise sleep until the deadline. Once it has arrived its descriptor stays readable,
    // so it is left out: the caller's loop acts on the flag.
    serviceReady = false;
    if (const int wakeFd = HangupWakeFd(); wakeFd >= 0 && !HangupSignalled()) {
        hangupIndex = static_cast<int>(fds.size());
        fds.push_back({wakeFd, POLLIN, 0});
    } else if (wakeFd >= 0 && what.stopSignal) {
        for (pollfd& p : what.extra) p.revents = 0;
        return Woken{.hangup = true};
    }
    const size_t extraStart = fds.size();
    for (const pollfd& p : what.extra) fds.push_back(p);

    Woken woken;
    const int ready = door.clock.WaitReadable(fds.all(), deadline, nowMs);
    if (ready <= 0) {
        for (pollfd& p : what.extra) p.revents = 0;
        return woken;
    }
    if (lineIndex >= 0) {
        const short got = fds[lineIndex].revents;
        woken.line = what.line && got != 0;
        woken.lineHangup = (got & (POLLHUP | POLLERR | POLLRDHUP)) != 0;
    }
    woken.keys = keysIndex >= 0 && fds[keysIndex].revents != 0;
    woken.hangup = hangupIndex >= 0 && fds[hangupIndex].revents != 0;
    serviceReady = serviceIndex >= 0 && fds[serviceIndex].revents != 0;
    for (size_t i = 0; i < what.extra.size(); ++i) {
        what.extra[i].revents = fds[extraStart + i].revents;
        if (what.extra[i].revents != 0) ++woken.extraReady;
    }
    return woken;
}

}  // namespace

Woken Wait(Door& door, const WaitFor& what) {
    door.console.Present();
    // The caller's reading of the clock holds for the first poll only: a service takes time.
    for (int64_t nowMs = what.nowMs;; nowMs = -1) {
        bool serviceReady = false;
        Woken woken = WaitOnce(door, what, nowMs, serviceReady);
        if (!serviceReady) return woken;
        // The console's own descriptor is not something the caller waits for: it wakes the
        // caller only when it brought keys the caller asked for.
        const bool news = door.console.Service();
        if (news) ++door.consoleNews;
        const bool keys = news && what.keys;
        woken.keys = woken.keys || keys;
        if (woken.line || woken.lineHangup || woken.keys || woken.hangup || woken.extraReady > 0)
            return woken;
        if (what.deadlineMs >= 0 && door.clock.NowMs() >= what.deadlineMs) return woken;
        door.console.Present();  // what the service changed (a new watcher's frame) is drawn
    }
}

bool StopSignalStillToActOn(const Door& door) {
    return door.rec.carrierLost == 0 && (door.rec.localMode == 0 || !door.line.IsOpen());
}

}  // namespace hw
