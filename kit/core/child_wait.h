// child_wait — the door's children (the sysop's shell, a menu entry): how one is prepared
// between fork and exec, and the wait for it that keeps honouring the caller's hang-up and
// the host's stop signal, ending every process the door has started when either comes.
#pragma once

#include <sys/types.h>

#include "kit/core/door.h"

namespace hw {

/// After a hang-up: SIGTERM this long after SIGHUP, SIGKILL this long after SIGHUP, and
/// the wait gives up on an unkillable process this long after SIGHUP. The host's own
/// SIGKILL comes some 5 s after its SIGHUP; the door writes back well inside 2 s.
inline constexpr int64_t kChildTermAfterMs = 400;
inline constexpr int64_t kChildKillAfterMs = 800;
inline constexpr int64_t kChildGiveUpAfterMs = 1300;

/// In the child, between fork and exec (async-signal-safe only): the signals the door
/// catches or ignores back to their defaults, nothing blocked, and deathSignal sent to the
/// child should the door die without ending it (killed outright). Exits at once when the
/// door (pid door) is already gone.
void PrepareChildProgram(int deathSignal, pid_t door);

struct ChildEnd {
    int status{0};        ///< the child's wait status
    bool hungUp{false};   ///< it was ended because the caller hung up or the door was stopped
};

/// Waits until child (a child of this process) has ended and returns its wait status. It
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
