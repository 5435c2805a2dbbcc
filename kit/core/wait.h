// wait — the door's one way of blocking: until the caller's line or the local keyboard has
// something (or the line only hangs up, for a door waiting on a child program), the hang-up
// signal arrives, one of the caller's further descriptors is ready, or a deadline passes. It
// presents the console first, so the sysop sees what the door is waiting on. It never reads
// a byte or a key itself; the caller's loop does that.
#pragma once

#include <poll.h>

#include <cstdint>
#include <span>

#include "kit/core/door.h"

namespace hw {

struct WaitFor {
    /// The caller's line becoming readable; ignored in local mode or with no line open.
    bool line{false};
    /// The local keyboard; its half-received key sequence's deadline is kept as well.
    bool keys{false};
    /// The caller's line hanging up, without asking for its input (a child program may be
    /// reading it): only POLLHUP, POLLERR and POLLRDHUP count. A line with no such event (a
    /// device without modem lines) never wakes this; the host's signal does.
    bool lineHangup{false};
    /// Return at once, with hangup set, when the stop signal has already arrived: for a loop
    /// that acts on the signal but has not yet. Its wake descriptor is left out of a wait once
    /// the signal is in, so one that lands between the loop's own look and the wait would
    /// otherwise sleep until the deadline.
    bool stopSignal{false};
    /// Monotonic ms (the clock's NowMs) to return at; -1 = none.
    int64_t deadlineMs{-1};
    /// The clock's NowMs as the caller read it just before this wait, for a console that
    /// draws nothing (nobody watches it): the wait reckons its deadline from it rather than
    /// reading the clock once more. -1: the wait reads the clock.
    int64_t nowMs{-1};
    /// Further descriptors with their events; revents is filled in.
    std::span<pollfd> extra{};
};

/// What woke the wait. Nothing set: the deadline passed or a signal interrupted it.
struct Woken {
    bool line{false};
    bool keys{false};
    bool hangup{false};
    bool lineHangup{false};
    int extraReady{0};
};

Woken Wait(Door& door, const WaitFor& what);

/// Whether a stop signal, once in, is still the door's to act on: on a line its carrier test
/// takes it; with no line (local mode) the check between the kit's steps ends the door. Once
/// the caller is gone (the door went on locally after a carrier loss), it has been acted on.
/// A loop that waits with .stopSignal set from this acts on the signal itself.
inline bool StopSignalStillToActOn(const Door& door) {
    return door.rec.carrierLost == 0 && (door.rec.localMode == 0 || !door.line.IsOpen());
}

}  // namespace hw
