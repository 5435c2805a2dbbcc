// start_door — the first call of every door, and the opening of the caller's line that
// start-up and the watch's line refresh share.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// StartDoor's settings by name: StartDoor(door, {.graphicsFromDropFile = true}).
struct StartOptions {
    /// The drop file's graphics word counts as the terminal's answer: a caller the BBS marks
    /// ANSI gets cursor positioning and ANSI screens at once, without DetectGraphics and its
    /// wait. Off (the classic start), only DetectGraphics sets ansiTerminal.
    bool graphicsFromDropFile = false;
};

/// First call of every door: command line, local defaults or configuration file and drop
/// file, completion, status lines, serial line, carrier notice.
void StartDoor(Door& door);
/// The same with the settings by name; StartDoor(door) is StartDoor(door, {}).
void StartDoor(Door& door, const StartOptions& options);

/// Opens the caller's line as start-up does: with /FD through the driver side, ending the
/// door with "Fossil driver not initialized!" when it does not answer; else directly.
/// The line refresh of the watch re-opens the line through it too.
void OpenCallerLine(Door& door);

}  // namespace hw
