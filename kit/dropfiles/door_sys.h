// door_sys — DOOR.SYS: its reader and writer over one table of its 52 lines. Also the first
// half of reading USERINFO.DAT, whose BBS writes a DOOR.SYS beside it.
#pragma once

#include <string>

#include "kit/core/door.h"

namespace hw {

/// Reads DOOR.SYS at the drop path (errors at location 30).
void ReadDoorSys(Door& door);

/// Rewrites it with 32, 33 or 52 lines (errors at location 31).
void WriteDoorSys(Door& door);

/// The file as a host writes it for a door, from the record alone, with CR LF line ends:
/// what a door server hands its children.
std::string DoorSysText(const Door& door);

}  // namespace hw
