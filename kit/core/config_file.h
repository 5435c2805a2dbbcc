// config_file — the door configuration file as lines, read the one way start-up and the
// sysop's check both read it. Reads at most what its first six lines can fill; never
// writes anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// The first six lines of the configuration file at path (found ignoring letter case).
/// Lines end in CR LF, LF or CR; a Ctrl-Z ends the text. RuntimeError at the configuration
/// location: the mapped errno number when it cannot be read, 14 for a line longer than
/// 32767 characters.
std::vector<std::string> ReadConfigLines(std::string_view path);

}  // namespace hw
