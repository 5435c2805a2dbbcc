// gtuser_bbs — GTUSER.BBS: one line of blank-separated fields, read only. The port and node
// come from lines 5 and 6 of the door configuration file.
#pragma once

#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Takes the port and node from configuration lines 5 and 6 (each at least 1), then reads
/// GTUSER.BBS at the drop path (errors at location 45). Never written back.
void ReadGtuserBbs(Door& door);

/// The security level of GTUSER.BBS's level character: "0"-"9" 62-53, "A"-"Z" 52-27,
/// "a"-"z" 26-1, anything else 63.
int32_t GtuserLevel(char code);

}  // namespace hw
