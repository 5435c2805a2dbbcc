// tribbs_sys — TRIBBS.SYS: its reader and writer over one table of its 18 lines.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Reads TRIBBS.SYS at the drop path (errors at location 73).
void ReadTribbsSys(Door& door);

/// Rewrites all 18 lines (errors at location 74).
void WriteTribbsSys(Door& door);

}  // namespace hw
