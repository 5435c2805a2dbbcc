// door — RunDoor, the carrier-notice check and the guard's trap.
#include "kit/core/door.h"

#include "kit/core/error_trap.h"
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
    if (!door.carrierNoticeEnabled) return;
    if (!door.line.TakeCarrierNotice()) return;
    HandleCarrierLoss(door);
}

namespace detail {
void TrapRuntimeError(Door& door, const RuntimeError& e) { ErrorTrap(door, e.number, e.location); }
}  // namespace detail

}  // namespace hw
