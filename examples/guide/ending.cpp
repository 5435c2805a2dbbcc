// ending — the ways back to the BBS: EndDoor with the goodbye lines and the drop file written
// back, the exit code the BBS reads, and a run-time fault that goes to the error trap.
#include <hingework/hingework.h>

void Ending(hw::Door& door) {
    hw::StartDoor(door);
    const char how = hw::GetAnswer(door, {.keys = "YNE", .prompt = "End (Y) with goodbye, (N) quietly, (E) in error? "});
    if (how == 'E') hw::ReadBoundedFile("MISSING.DAT", 1024, 600);  // the trap: error 53, logged
    hw::SetExitCode(door, 3);  // the BBS may act on it
    hw::EndDoor(door, how == 'Y' ? "Y" : "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, Ending); }
