// config_file — the door configuration file, read the one way start-up, the process wiring
// and the sysop's check all read it. Reads at most what its first six lines can fill;
// never writes anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door.h"

namespace hw {

/// The first six lines of the configuration file at path (found ignoring letter case).
/// Lines end in CR LF, LF or CR; a Ctrl-Z ends the text. RuntimeError at the configuration
/// location: the mapped errno number when it cannot be read, 14 for a line longer than
/// 32767 characters.
std::vector<std::string> ReadConfigLines(std::string_view path);

/// Reads the configuration file into the record: the drop-file path of line 1 (markers
/// replaced through door.env), the BBS's and the sysop's names of lines 2-4, and the lines
/// themselves for the readers that take more. RuntimeError 62 when it has fewer than 4.
void ReadConfiguration(Door& door, std::string_view path);

}  // namespace hw
