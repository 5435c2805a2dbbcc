// sysop — the sysop's side: a page the sysop answers with F10 (on the terminal or an attached
// console), and a note for the sysop alone.
#include <hingework/hingework.h>

void Sysop(hw::Door& door) {
    hw::StartDoor(door);
    door.console.Notice("The sysop door started.");  // the local screen's log, never the caller's
    const bool chatted = hw::PageSysop(door, {.seconds = 3});
    hw::DisplayText(door, chatted ? "Thanks for the chat." : "The sysop is away.", {.newline = 1});
    hw::EndDoor(door, "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, Sysop); }
