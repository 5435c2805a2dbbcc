// detect_graphics — asks the caller's terminal whether it takes ANSI (and, when the door asks,
// RIP) and turns the matching flags on. It never turns a flag off.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Local mode: ansiTerminal on at once. Otherwise the RIP probe when ripProbe is nonzero
/// (ripAnswer, ripTerminal 1 on "RIP" in any case), then up to two cursor-report probes two
/// seconds apart; the first "[" received sets ansiTerminal.
void DetectGraphics(Door& door);

}  // namespace hw
