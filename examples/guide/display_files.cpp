// display_files — a display file for the caller's terminal, and a text file page by page.
#include <hingework/hingework.h>

void DisplayFiles(hw::Door& door) {
    hw::StartDoor(door, {.graphicsFromDropFile = true});
    hw::DisplayFileFor(door, "NEWS", {.pauseAtEnd = 1});  // NEWS.ANS or NEWS.ASC
    hw::ShowTextFile(door, "RULES.TXT", 1, 1);            // 21 lines a page, then the pause
    hw::EndDoor(door, "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, DisplayFiles); }
