// top_ten — the Top Ten list: TOPTEN.BUL names the 14-line list file. It clears the screen
// first, so show it before the door draws its own screen, or draw that again after it.
#include <hingework/hingework.h>

void TopTen(hw::Door& door) {
    door.rec.doorShortName = "TOPTEN";  // TOPTEN.BUL names the list
    hw::StartDoor(door);
    hw::ShowTopTen(door, "Y");  // "Y": ask the caller first
    hw::EndDoor(door, "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, TopTen); }
