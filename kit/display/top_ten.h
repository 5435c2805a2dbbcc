// top_ten — the Top Ten bulletin offer: a 14-line list file, named by the door's pointer file
// doorShortName + ".BUL", shown with a fixed colour per line after an optional question.
#pragma once

#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// ask "Y" (any case): ask the caller first and stop on "N". The pointer file's first line,
/// when the file exists, names the list (topTenFile); one under 10 bytes gives the "Sorry"
/// message. A list that cannot be read or has fewer than 14 lines is a run-time fault.
void ShowTopTen(Door& door, std::string_view ask);

}  // namespace hw
