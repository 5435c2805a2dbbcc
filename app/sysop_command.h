// sysop_command — lhall's own command line for the sysop, read before the door starts by
// the kit's parser of a door program's words: --help/-h, --version, --check, --list and
// --attach. These words belong to the menu
// program, not to every door on the kit, so StartDoor never sees them. Nothing here opens
// the caller's line, writes a file or touches the error log.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/text_out.h"
#include "kit/core/environment.h"
#include "kit/process/process_command.h"

namespace lhall {

/// The usage text --help prints.
std::string Usage();

/// lhall's words for the kit's one parser of a door program's command line: --help with
/// Usage(), --version, and --check, --list and --attach, which write to standard output.
hw::DoorProcessOptions ProcessOptions(const hw::EnvLookup& env);

}  // namespace lhall
