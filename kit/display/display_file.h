// display_file — a display file chosen for the caller's terminal: NEWS.ANS for a caller
// whose terminal takes ANSI, NEWS.ASC otherwise, shown through the file viewers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// DisplayFileFor's settings by name: DisplayFileFor(door, "NEWS", {.pauseAtEnd = 1}).
struct DisplayFileOptions {
    int16_t pauseAtEnd = 0;  ///< 1: PressEnter after the file
    int16_t clear = 1;       ///< 1: clear the screen first
};

/// The file to show for base ("NEWS", or "/path/NEWS"): base.ANS, then base.ASC, for a
/// caller whose terminal takes ANSI (ansiTerminal), base.ASC alone otherwise; the first that
/// exists, in any letter case, or "" when none does. A base that is itself a file (it has
/// its extension) is that file.
std::string DisplayFileName(const Door& door, std::string_view base);

/// Shows DisplayFileName(base): an .ANS screen as it is, through SendRawFile (a stop key
/// breaks it off), any other file through ShowTextFile page by page. Returns the file shown,
/// or "" when none exists (the viewers' "File not found!" is then shown for base.ASC).
std::string DisplayFileFor(Door& door, std::string_view base, const DisplayFileOptions& options = {});

}  // namespace hw
