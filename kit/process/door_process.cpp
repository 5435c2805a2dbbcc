// door_process — the seams of a real door process, built once in main's frame.
#include "kit/process/door_process.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/console/attach_server.h"
#include "kit/console/terminal_console.h"
#include "kit/core/clock.h"
#include "kit/core/signals.h"
#include "kit/process/line_plan.h"
#include "kit/serial/system_port.h"
#include "kit/core/session/session.h"

namespace hw {
namespace {

std::string ProgramName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

int RunWithLine(std::vector<std::string> args, const LinePlan& plan,
                const std::function<void(Door&)>& caller, const std::function<void(Door&)>& body) {
    InstallSignalHandlers();
    SystemClock clock;
    SystemSerialPort line(clock, ProcessEnv, plan.portOne, plan.callerLine);
    // Published on the node's socket, so a sysop can watch a headless door from elsewhere.
    AttachServer console(MakeLocalConsole(plan.callerOnStandardIo), clock);
    Door door(clock, line, console, std::move(args), SessionHooks());
    door.started = [&console](Door& d) { console.Publish(d); };
    door.hostlessCaller = caller;
    return RunDoor(door, [&] { body(door); });
}

}  // namespace

int RunDoorProcess(int argc, char** argv, const std::function<void(Door&)>& body) {
    return RunDoorProcess(argc, argv, body, DoorProcessOptions{});
}

int RunDoorProcess(int argc, char** argv, const std::function<void(Door&)>& body,
                   const DoorProcessOptions& options) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Before anything of a door: --help must not read a configuration file called "--help".
    const std::string program = argc > 0 ? ProgramName(argv[0]) : std::string("door");
    if (std::optional<int> code = RunProcessCommand(args, program, options)) return *code;
    // The line is known before the console is chosen: when the caller is on standard input
    // and output, /dev/tty is the caller's terminal and the sysop's console is headless.
    // Planned first, while every open descriptor is one the process inherited.
    LinePlan plan = PlanCallerLine(args, ProcessEnv);
    return RunWithLine(std::move(args), plan, nullptr, body);
}

int RunHostlessDoorProcess(const std::function<void(Door&)>& caller,
                           const std::function<void(Door&)>& body) {
    LinePlan plan;
    plan.portOne = LineAddress{LineAddress::Kind::StandardIo, -1, {}};
    plan.callerOnStandardIo = true;
    return RunWithLine({}, plan, caller, body);
}

}  // namespace hw
