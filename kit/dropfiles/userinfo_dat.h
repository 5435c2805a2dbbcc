// userinfo_dat — USERINFO.DAT: read after the DOOR.SYS of its directory, whose values it
// overrides; only USERINFO.DAT is written back.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Reads the DOOR.SYS beside the drop path (location 30), then USERINFO.DAT (location 75).
void ReadUserinfoDat(Door& door);

/// Rewrites the 19 lines of USERINFO.DAT (errors at location 76); line 16 says "Y" when
/// the door ends with a hang-up. The DOOR.SYS read first is left as it is.
void WriteUserinfoDat(Door& door);

}  // namespace hw
