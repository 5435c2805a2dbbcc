// lhall — the Lanternhall door menu: the process wiring around the menu.
#include "kit/process/door_process.h"
#include "app/menu.h"

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, lhall::RunMenu); }
