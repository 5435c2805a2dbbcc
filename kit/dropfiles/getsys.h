// getsys — chooses the drop-file reader from the end of dropFilePath and runs it; the
// table of formats that PutSys dispatches through as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Reads the drop file named by rec.dropFilePath. Returns false when the name matches no
/// reader (start-up shows the configuration error).
bool GetSys(Door& door);

/// Ends the door through the error trap (53, location) with the local message when the
/// drop file does not exist; returns the real path on disk otherwise.
std::string OpenDropFile(Door& door, std::string_view path, int16_t location);

}  // namespace hw
