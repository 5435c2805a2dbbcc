// dos_path — the Linux file a path inside a BBS configuration file names. PCBOARD.DAT holds
// DOS paths (C:\PCB\MAIN\USERS); a Linux board may hold Linux ones. Never opens the file.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/environment.h"

namespace hw {

/// True when the path is written the DOS way: it starts with a drive letter and a colon, or
/// it holds a backslash.
bool IsDosPath(std::string_view path);

/// The path on this system. A path that is not a DOS path is used as it stands, with the
/// kit's usual case-insensitive lookup of its last component (ResolvePath). A DOS path has
/// its backslashes turned into slashes and its drive "X:" replaced by the directory the
/// environment variable HNGWRK_DRIVE_X names (dropped when that is unset, so C:\PCB\USERS
/// becomes /PCB/USERS); then every component that does not exist as written is looked up
/// ignoring letter case in its directory, because DOS names carry no case.
std::string LinuxPath(std::string_view path, const EnvLookup& env);

}  // namespace hw
