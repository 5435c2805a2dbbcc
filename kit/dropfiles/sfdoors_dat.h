// sfdoors_dat — SFDOORS.DAT: its reader and writer over one table of its 33 lines.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Reads SFDOORS.DAT at the drop path (errors at location 120).
void ReadSfdoorsDat(Door& door);

/// Rewrites it with 32 lines, or 33 when line 33 was set (errors at location 121).
void WriteSfdoorsDat(Door& door);

}  // namespace hw
