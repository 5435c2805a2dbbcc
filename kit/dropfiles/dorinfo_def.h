// dorinfo_def — DORINFOx.DEF (x the node): its reader and writer over one table of 13 lines.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Reads DORINFOx.DEF at the drop path (errors at location 40); the node is the x.
void ReadDorinfoDef(Door& door);

/// Rewrites lines 1-12, and 13 when it is set (errors at location 41).
void WriteDorinfoDef(Door& door);

}  // namespace hw
