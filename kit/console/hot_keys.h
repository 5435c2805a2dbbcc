// hot_keys — the sysop's keys, dispatched from the line input's wait pass for local keys
// only; nothing the caller sends reaches this table.
#pragma once

#include <cstdint>

#include "kit/core/door.h"

namespace hw {

/// Acts on door.rec.lastKeyCode. Returns true when the answer must end at once (ESC in chat).
bool DispatchHotKey(Door& door);

}  // namespace hw
