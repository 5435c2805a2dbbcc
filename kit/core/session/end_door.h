// end_door — the one normal end of a door.
#pragma once

#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Ends the door: "Y" goodbye lines, "G" hang-up, anything else quietly. Never returns.
[[noreturn]] void EndDoor(Door& door, std::string_view how);

}  // namespace hw
