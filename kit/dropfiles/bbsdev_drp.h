// bbsdev_drp — BBSDEV.DRP, format 1.0: 19 lines of UTF-8, read strictly; a file the door
// cannot read as the format says is refused: error 5 (Illegal Function Call) with a line for
// the trap that names the file's line and what is wrong with it.
// Nothing is written back. Which line the caller is really on follows lines 2-3 and what
// the process holds, as for DOOR32.SYS (caller_line).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/core/door.h"

namespace hw {

/// Reads BBSDEV.DRP at the drop path (errors at location 79).
void ReadBbsdevDrp(Door& door);

/// What lines 2 and 3 say about the caller's line.
struct BbsdevLine {
    enum class Type : uint8_t { Local, Stdio, Socket };
    Type type{Type::Local};
    int32_t handle{-1};  ///< the socket's descriptor; -1 for local and stdio
};

/// Lines 2 and 3 of the BBSDEV.DRP file at path (found ignoring letter case); nullopt when the
/// file cannot be read or they are not valid. Never raises an error: the process wiring
/// looks before start-up, which reports any fault itself.
std::optional<BbsdevLine> PeekBbsdevLine(const std::string& path);

}  // namespace hw
