// door_process — the seams of a real door process, built once in main's frame.
#include "kit/process/door_process.h"

#include <memory>
#include <string>
#include <vector>

#include "kit/console/attach_server.h"
#include "kit/console/terminal_console.h"
#include "kit/core/clock.h"
#include "kit/core/signals.h"
#include "kit/serial/port_naming.h"
#include "kit/serial/system_port.h"
#include "kit/core/session/session.h"

namespace hw {

int RunDoorProcess(int argc, char** argv, const std::function<void(Door&)>& body) {
    InstallSignalHandlers();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    SystemClock clock;
    SystemSerialPort line(clock, ProcessEnv);
    // When the BBS hands the caller's line over as standard input and output, /dev/tty is
    // the caller's terminal: the sysop's console is then headless.
    // Published on the node's socket, so a sysop can watch a headless door from elsewhere.
    AttachServer console(MakeLocalConsole(LineUsesStandardIo(args, ProcessEnv)), clock);
    Door door(clock, line, console, std::move(args), SessionHooks());
    door.started = [&console](Door& d) { console.Publish(d); };
    return RunDoor(door, [&] { body(door); });
}

}  // namespace hw
