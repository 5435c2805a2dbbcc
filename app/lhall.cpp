// lhall — the Lanternhall door menu: the sysop's own commands, else the process wiring
// around the menu.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/menu.h"
#include "app/sysop_command.h"
#include "kit/process/door_process.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (std::optional<int> code = lhall::RunSysopCommand(args, std::cout, hw::ProcessEnv)) {
        std::cout.flush();
        return *code;
    }
    return hw::RunDoorProcess(argc, argv, lhall::RunMenu);
}
