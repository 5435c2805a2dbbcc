// session — the hooks of the foundation's guard, filled in with the watch, shut-down and the
// error trap.
#include "kit/core/session/session.h"

#include "kit/core/session/end_door.h"
#include "kit/core/session/error_trap.h"
#include "kit/core/session/watch.h"
#include "kit/core/signals.h"

namespace hw {

void CheckCarrierAndSignal(Door& door) {
    if (door.endAfterStall) {
        door.endAfterStall = false;
        EndDoor(door, "Y");  // as the end key does; the stalled line takes none of it
    }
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

namespace {
void TrapError(Door& door, const RuntimeError& e) { ErrorTrap(door, e.number, e.location, e.detail); }
constexpr DoorHooks kSessionHooks{CheckCarrierAndSignal, TrapError};
}  // namespace

const DoorHooks& SessionHooks() { return kSessionHooks; }

}  // namespace hw
