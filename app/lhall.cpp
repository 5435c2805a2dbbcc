// lhall — the Lanternhall door menu: the sysop's own commands, else the process wiring
// around the menu.
#include <unistd.h>

#include <string>
#include <vector>

#include "app/menu.h"
#include "app/rlogin_server.h"
#include "app/sysop_command.h"
#include "app/text_out.h"
#include "kit/process/door_process.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (lhall::IsSysopCommand(args)) {
        lhall::DescriptorOut out(STDOUT_FILENO);
        return lhall::RunSysopCommand(args, out, hw::ProcessEnv).value_or(2);
    }
    if (lhall::IsRloginCommand(args)) return lhall::RunRloginServer(args);
    return hw::RunDoorProcess(argc, argv, lhall::RunMenu);
}
