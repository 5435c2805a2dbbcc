// open_drop_file — the step every format's reader starts with: which path to open (the name
// as the sysop wrote it) and opening it, which ends the door when the file is not there.
// The formats include this and never the registry (getsys), which includes them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Ends the door through the error trap (53, location) with the local message when the
/// drop file does not exist; returns the real path on disk otherwise.
std::string OpenDropFile(Door& door, std::string_view path, int16_t location);

/// The drop-file path to open: configuration line 1 as written (markers replaced, letter
/// case kept), or dropFilePath when start-up left none. Linux names are case-sensitive,
/// so the upper-cased dropFilePath only chooses the reader and is what the record shows.
std::string DropPathToOpen(const Door& door);

}  // namespace hw
