// wait — one poll over the line, the keyboard, the console's service descriptor, the stop
// signal's descriptor and the caller's own descriptors, through the clock seam.
#include "kit/core/wait.h"

#include <algorithm>
#include <array>
#include <vector>

#include "kit/core/signals.h"

namespace hw {

namespace {

// The four fixed places of every poll, then the caller's own descriptors. A place with
// nothing to watch holds -1, which poll passes over, so that each source is found where it
// always is. The echo path waits here for every key, so the usual handful lives on the stack.
enum Place : size_t { kLine, kKeys, kService, kStopSignal, kFixedPlaces };

class PollSet {
public:
    /// The fixed places as given (-1 where nothing is watched), then the extra descriptors.
    PollSet(const std::array<pollfd, kFixedPlaces>& fixed, std::span<const pollfd> extra) {
        if (extra.size() > kOnStack - kFixedPlaces) {
            heap_.resize(kFixedPlaces + extra.size());
            fds_ = heap_.data();
        }
        std::copy(fixed.begin(), fixed.end(), fds_);
        std::copy(extra.begin(), extra.end(), fds_ + kFixedPlaces);
        size_ = kFixedPlaces + extra.size();
    }
    short Got(size_t i) const { return fds_[i].revents; }
    std::span<pollfd> all() { return {fds_, size_}; }

private:
    static constexpr size_t kOnStack = 8;
    pollfd local_[kOnStack];
    std::vector<pollfd> heap_;
    pollfd* fds_{local_};
    size_t size_{0};
};

// One poll. serviceReady: the console's service descriptor is ready (not yet handled).
// nowMs: NowMs read moments ago, or -1.
Woken WaitOnce(Door& door, const WaitFor& what, int64_t nowMs, bool& serviceReady) {
    LocalConsole& console = door.console;
    int64_t deadline = what.deadlineMs;
    std::array<pollfd, kFixedPlaces> fixed;
    // POLLHUP and POLLERR are reported whatever is asked; POLLRDHUP is a socket's.
    const bool watchLine = (what.line || what.lineHangup) && door.rec.localMode == 0;
    const auto lineEvents = static_cast<short>(what.line ? POLLIN : POLLRDHUP);
    fixed[kLine] = {watchLine ? door.line.PollFd() : -1, lineEvents, 0};
    fixed[kKeys] = {what.keys ? console.InputFd() : -1, POLLIN, 0};
    if (what.keys) {
        if (const int64_t t = console.KeyDeadlineMs(); t >= 0 && (deadline < 0 || t < deadline))
            deadline = t;
    }
    fixed[kService] = {console.ServiceFd(), POLLIN, 0};
    // A stop signal that lands between the caller's last check and this wait would
    // otherwise sleep until the deadline. Once it has arrived its descriptor stays readable,
    // so it is left out: the caller's loop acts on the flag.
    serviceReady = false;
    const bool stopSignalIn = HangupSignalled();
    if (stopSignalIn && what.stopSignal && HangupWakeFd() >= 0) {
        for (pollfd& p : what.extra) p.revents = 0;
        return Woken{.hangup = true};
    }
    fixed[kStopSignal] = {stopSignalIn ? -1 : HangupWakeFd(), POLLIN, 0};
    PollSet fds(fixed, what.extra);

    const int ready = door.clock.WaitReadable(fds.all(), deadline, nowMs);
    Woken woken;
    if (ready <= 0) {
        for (pollfd& p : what.extra) p.revents = 0;
        return woken;
    }
    const short line = fds.Got(kLine);
    woken.line = what.line && line != 0;
    woken.lineHangup = (line & (POLLHUP | POLLERR | POLLRDHUP)) != 0;
    woken.keys = fds.Got(kKeys) != 0;
    woken.hangup = fds.Got(kStopSignal) != 0;
    serviceReady = fds.Got(kService) != 0;
    for (size_t i = 0; i < what.extra.size(); ++i) {
        what.extra[i].revents = fds.Got(kFixedPlaces + i);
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

}  // namespace hw
