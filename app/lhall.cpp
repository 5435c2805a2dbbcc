// lhall — the Lanternhall door menu: the sysop's own commands and the door server, else
// the process wiring around the menu.
#include "app/menu.h"
#include "app/rlogin_server.h"
#include "app/sysop_command.h"
#include "kit/process/door_process.h"

int main(int argc, char** argv) {
    hw::DoorProcessOptions options = lhall::ProcessOptions(hw::ProcessEnv);
    options.commands.push_back(lhall::RloginCommand());
    return hw::RunDoorProcess(argc, argv, lhall::RunMenu, options);
}
