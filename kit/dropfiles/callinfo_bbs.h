// callinfo_bbs — CALLINFO.BBS: its reader and writer over one table of its 36 lines.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Reads CALLINFO.BBS at the drop path (errors at location 20).
void ReadCallinfoBbs(Door& door);

/// Rewrites all 36 lines (errors at location 21).
void WriteCallinfoBbs(Door& door);

}  // namespace hw
