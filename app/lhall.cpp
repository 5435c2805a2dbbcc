// lhall — the Lanternhall door menu: the sysop's own commands, else the process wiring
// around the menu.
#include "app/menu.h"
#include "app/sysop_command.h"
#include "kit/process/door_process.h"

int main(int argc, char** argv) {
    return hw::RunDoorProcess(argc, argv, lhall::RunMenu, lhall::ProcessOptions(hw::ProcessEnv));
}
