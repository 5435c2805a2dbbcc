// session — the hooks by which the foundation's guard hands over to this part of the kit:
// the between-steps check of the carrier notice and the hang-up signal, and the error trap.
// Every Door is built with them (kit/process does so for a real door process).
#pragma once

#include "kit/core/door.h"

namespace hw {

/// The session's DoorHooks: betweenSteps = CheckCarrierAndSignal, trap = ErrorTrap.
const DoorHooks& SessionHooks();

/// Acts on a raised carrier notice while it is enabled (HandleCarrierLoss), and on a hang-up
/// or stop signal when no line is open (EndDoor "N").
void CheckCarrierAndSignal(Door& door);

}  // namespace hw
