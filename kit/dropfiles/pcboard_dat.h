// pcboard_dat — the board's configuration file PCBOARD.DAT: where it is, and the two paths
// the kit takes from it (the user file, line 29; the caller log, line 30). Never writes it.
//
// A text file of at least 119 lines ended by CR LF (a lone CR or LF also ends a line, a
// Ctrl-Z ends the text).
#pragma once

#include <string>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

inline constexpr size_t kPcboardDatLines = 119;

/// Sets rec.pcbDatPath (PCBDAT, else beside the drop file: PCBOARD.SYS with DAT in place of
/// its last three characters for kind 1, the directory of USERS.SYS for kind 2), reads the
/// file and sets rec.usersFilePath and rec.callerLogPath (blanks trimmed). dropOnDisk is the
/// drop file's name on disk, from which the file beside it is found. A missing file or one
/// of fewer than 119 lines is RuntimeError (53 or the mapped errno; 62 input past end).
void ReadPcboardDat(Door& door, std::string_view dropOnDisk);

}  // namespace hw
