// process_command — --help and --version from the door's options, then its own commands.
// Writes with write(2) (WriteAll): the standard streams would bring the C++ library's locale
// machinery into every door for two lines of text.
#include "kit/process/process_command.h"

#include "kit/core/files.h"
#include "kit/core/version.h"

namespace hw {

std::string DefaultDoorUsage(std::string_view program) {
    const std::string p(program);
    return "Usage: " + p + " DOOR.CFG [/FD]   run the door for the caller the BBS hands over\n"
           "       " + p + " DROPFILE [/FD]   the same with the drop file itself (DOOR32.SYS, ...)\n"
           "       " + p + " LOCAL            run it locally, with no drop file and no line\n"
           "       " + p + " --version        show the version\n"
           "       " + p + " --help, -h       show this text\n"
           "\n"
           "DOOR.CFG names the drop file (line 1), the BBS (line 2) and the sysop (lines 3-4).\n"
           "/FD: the BBS hands the caller's line over as standard input/output;\n"
           "--line=tcp:HOST:PORT: the door connects to the host's port for the caller.\n";
}

std::optional<int> RunProcessCommand(const std::vector<std::string>& args, std::string_view program,
                                     const DoorProcessOptions& options, int outFd) {
    if (args.empty()) return std::nullopt;
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        (void)WriteAll(outFd, options.usage.empty() ? DefaultDoorUsage(program) : options.usage);
        return 0;
    }
    if (first == "--version") {
        const std::string name = options.version.empty() ? std::string(program) : options.version;
        (void)WriteAll(outFd, name + " (" + std::string(kKitNameAndVersion) + ")\n");
        return 0;
    }
    for (const DoorCommand& command : options.commands)
        if (first == command.name) return command.run({args.begin() + 1, args.end()});
    return std::nullopt;
}

}  // namespace hw
