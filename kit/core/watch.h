// watch — the time limit, inactivity and carrier watch run from every wait pass of the
// line input, and the reaction to carrier loss.
#pragma once

#include <cstdint>

#include "kit/core/door.h"

namespace hw {

/// Inactivity, time limit and the idle line refresh; may end the door.
void TimeCheck(Door& door, int32_t& lastKeyTime);
/// Ends the door (endOnCarrierLoss) or switches it to local mode.
void HandleCarrierLoss(Door& door);

}  // namespace hw
