// door32_sys — DOOR32.SYS: its reader over one table of its 11 lines. Nothing is written
// back, as no host reads the file again. Which line the caller is really on is decided
// from what the process holds (caller_line), not from the comm type and handle alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "kit/core/door.h"

namespace hw {

/// Reads DOOR32.SYS at the drop path (errors at location 77).
void ReadDoor32Sys(Door& door);

/// What lines 1 and 2 of a DOOR32.SYS file say about the caller's line.
struct Door32Line {
    int16_t commType{0};
    int32_t handle{-1};
};

/// Lines 1 and 2 of the DOOR32.SYS file at path (found ignoring letter case), read by the
/// same rules as the reader; nullopt when the file cannot be read. Never raises an error:
/// the process wiring looks before start-up, which reports any fault itself.
std::optional<Door32Line> PeekDoor32Line(const std::string& path);

}  // namespace hw
