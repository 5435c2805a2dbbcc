// door_process — the wiring of one door process: the signal handlers, the system clock, the
// caller's line, the sysop's console and the one Door, then RunDoor. Shared by every door
// program of the project (the menu and the sample door); holds no door logic of its own.
#pragma once

#include <functional>

#include "kit/core/door.h"
#include "kit/process/process_command.h"

namespace hw {

/// Builds the door of this process from argv (the words after the program name become
/// Door::args), runs body inside RunDoor and returns the process exit code. The console is
/// headless when the caller's line is the process's own standard input and output.
int RunDoorProcess(int argc, char** argv, const std::function<void(Door&)>& body);
/// The same, but first the program's own words: --help/-h and --version answered from
/// options (the kit's usage and version when it gives none, as the call above does), and
/// options' commands run instead of the door.
int RunDoorProcess(int argc, char** argv, const std::function<void(Door&)>& body,
                   const DoorProcessOptions& options);

/// The same for a caller who came without a host on the process's standard input and
/// output (a door server's accepted connection): no command line is read, the console is
/// headless, and caller fills the record at start-up (Door::hostlessCaller).
int RunHostlessDoorProcess(const std::function<void(Door&)>& caller,
                           const std::function<void(Door&)>& body);

}  // namespace hw
