// sysop_command — lhall's own command line for the sysop, read before the door starts:
// --help/-h, --version, --check, --list and --attach. These words belong to the menu
// program, not to every door on the kit, so StartDoor never sees them. Nothing here opens
// the caller's line, writes a file or touches the error log.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/text_out.h"
#include "kit/core/environment.h"

namespace lhall {

/// The usage text --help prints.
std::string Usage();

/// True when args (the words after the program name) are one of the sysop's commands.
bool IsSysopCommand(const std::vector<std::string>& args);

/// Runs the sysop command that args (the words after the program name) ask for, writing
/// to out, and returns its exit code; nullopt when args are a door's command line.
std::optional<int> RunSysopCommand(const std::vector<std::string>& args, TextOut& out,
                                   const hw::EnvLookup& env);

}  // namespace lhall
