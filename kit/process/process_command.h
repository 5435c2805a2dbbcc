// process_command — the words a door program answers before it starts as a door: --help and
// -h (its usage text), --version, and the door's own sysop commands. The one parser of every
// door program's command line ahead of StartDoor; the door's DOS-style words (DOOR.CFG, /FD,
// LOCAL) are never one of these and go on to the door.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// A command of the door program's own: run instead of the door when it is the first word.
/// run gets the words after it and returns the exit code, or nullopt when these words are
/// no such command after all (they then go on to the door).
struct DoorCommand {
    std::string name;  ///< "--check"
    std::function<std::optional<int>(const std::vector<std::string>& rest)> run;
};

/// What a door program answers before it starts: RunDoorProcess(argc, argv, body,
/// {.usage = "...", .version = "Numbers v1.0"}).
struct DoorProcessOptions {
    /// --help's text; "" gives the kit's own usage of a door, with the program's name.
    std::string usage{};
    /// --version's text, followed by the kit's name and version; "" gives the program's name.
    std::string version{};
    std::vector<DoorCommand> commands{};
};

/// The exit code of --help/-h, --version or one of options.commands when args (the words
/// after the program name) start with one, having written what it shows to outFd; nullopt
/// when args are the door's own command line. program is the program's name for the texts.
std::optional<int> RunProcessCommand(const std::vector<std::string>& args, std::string_view program,
                                     const DoorProcessOptions& options, int outFd = 1);

/// The kit's usage text of a door program called program.
std::string DefaultDoorUsage(std::string_view program);

}  // namespace hw
