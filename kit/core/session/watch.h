// watch — the time limit, inactivity and carrier watch the line input runs while it waits
// (each second, from the second SecondsUntilWatchDue names), and the reaction to carrier loss.
#pragma once

#include <cstdint>

#include "kit/core/door.h"

namespace hw {

/// Inactivity, time limit and the idle line refresh; may end the door.
void TimeCheck(Door& door, int32_t& lastKeyTime);
/// Whole seconds from now until TimeCheck next has something to do for lastKeyTime (the
/// inactivity limit passed, a line-refresh window reached, the time limit), 0 when due now;
/// the line input may sleep that long when nothing else wakes it.
int32_t SecondsUntilWatchDue(Door& door, int32_t lastKeyTime);
/// Ends the door (endOnCarrierLoss) or switches it to local mode.
void HandleCarrierLoss(Door& door);

}  // namespace hw
