// door — RunDoor, the carrier-notice check and the guard's trap.
#include "kit/core/door.h"

#include "kit/core/error_trap.h"
#include "kit/core/hngwrk.h"
#include "kit/core/signals.h"
#include "kit/core/watch.h"

namespace hw {

int RunDoor(Door& door, const std::function<void()>& body) {
    try {
        try {
            body();
        } catch (const RuntimeError& e) {
            ErrorTrap(door, e.number, e.location);
        }
    } catch (const DoorEnded& ended) {
        return ended.code;
    }
    return door.exitCode;
}

void CheckCarrierNotice(Door& door) {
    if (door.carrierNoticeEnabled) {
        if (door.line.TakeCarrierNotice()) HandleCarrierLoss(door);
        return;
    }
    // With no caller's line to report it as carrier loss (local test mode, a drop file that
    // says LOCAL), the BBS's hang-up or stop signal would otherwise go unnoticed until the
    // inactivity limit, and a BBS that kills the door after waiting for it would lose the
    // write-back. A door already gone local after a carrier loss has had its signal.
    if (HangupSignalled() && !door.line.IsOpen() && door.rec.carrierLost == 0) EndDoor(door, "N");
}

namespace detail {
void TrapRuntimeError(Door& door, const RuntimeError& e) { ErrorTrap(door, e.number, e.location); }
}  // namespace detail

}  // namespace hw
