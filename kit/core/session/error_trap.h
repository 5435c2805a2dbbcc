// error_trap — the end of a door after a run-time fault: the banner and text on the local
// screen, one line appended to HNGWRK.ERR, exit code 0. No goodbye, no write-back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Shows the error locally, logs it and ends the door (throws DoorEnded{0}). detail, when
/// given, is a second line in the row below the error's text (and a second notice): the
/// file concerned and what the kit expected of it.
[[noreturn]] void ErrorTrap(Door& door, int16_t number, int16_t location,
                            std::string_view detail = {});

/// Appends one line (CR LF added) to the door's error log in a single write, so that
/// nodes sharing the log never interleave.
void AppendErrorLog(Door& door, std::string_view line);


}  // namespace hw
