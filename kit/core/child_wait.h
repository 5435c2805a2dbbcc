// child_wait — the door's children (the sysop's shell, a menu entry): how one is started
// behind a keeper that ends its whole tree should the door be killed, and the wait for it
// that keeps honouring the caller's hang-up and the host's stop signal, ending every process
// the door has started when either comes.
#pragma once

#include <sys/types.h>

#include <functional>

#include "kit/core/door.h"

namespace hw {

/// After a hang-up: SIGTERM this long after SIGHUP, SIGKILL this long after SIGHUP, and
/// the wait gives up on an unkillable process this long after SIGHUP. The host's own
/// SIGKILL comes some 5 s after its SIGHUP; the door writes back well inside 2 s.
inline constexpr int64_t kChildTermAfterMs = 400;
inline constexpr int64_t kChildKillAfterMs = 800;
inline constexpr int64_t kChildGiveUpAfterMs = 1300;

/// Starts a child program behind a keeper and returns the keeper's pid, or -1 with errno
/// set. The keeper is a small process of the door's that stays between the door and the
/// program: it is the one to wait for and to hand the terminal to (its exit status is the
/// program's: the same code, or the same signal). Should the door be killed outright, the
/// keeper ends the program and every process below it, in whatever process group, as
/// WaitForChild does on a hang-up, then exits. With ownGroup the keeper leads a new
/// process group the program runs in (a job); else both stay in the door's. exec runs in
/// the program's process with the door's signal handling undone (async-signal-safe calls
/// only) and must exec or _exit; deathSignal reaches the program should the keeper itself
/// die without ending it.
pid_t StartKeptChild(bool ownGroup, int deathSignal, const std::function<void()>& exec);

struct ChildEnd {
    int status{0};        ///< the child's wait status
    bool hungUp{false};   ///< it was ended because the caller hung up or the door was stopped
};

/// Waits until child (a child of this process, e.g. a keeper) has ended and returns its wait status. It
/// watches the caller's line for its hang-up only (the child may be reading the line) and
/// the stop signal; on either every descendant of the door, in whatever process group,
/// gets SIGHUP (and SIGCONT), then SIGTERM, then SIGKILL, and the wait returns once none is
/// left (at the latest kChildGiveUpAfterMs after the hang-up). Leaves no zombie.
ChildEnd WaitForChild(Door& door, pid_t child);

/// After WaitForChild reported a hang-up, once the door has its terminal back: raises the
/// carrier notice the hang-up means and acts on it, so the door writes back and ends (or
/// goes local, when it keeps running after carrier loss).
void ActOnChildHangup(Door& door);

}  // namespace hw
