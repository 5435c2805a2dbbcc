// start — the start of a door: its own --help and --version, the drop file read, ANSI taken
// from the drop file's word, and the record filled in.
#include <string>

#include <hingework/hingework.h>

void Start(hw::Door& door) {
    door.rec.doorTitle = "Start";  // the sysop's status line shows it
    hw::StartDoor(door, {.graphicsFromDropFile = true});
    hw::DisplayText(door, "Hello, " + door.rec.firstName + ". You have " +
                              std::to_string(door.rec.minutesLeft) + " minutes.", {.newline = 1});
    hw::EndDoor(door, "N");  // back to the BBS without the goodbye lines
}

int main(int argc, char** argv) {
    return hw::RunDoorProcess(argc, argv, Start,
                              {.usage = "Usage: start DOOR.CFG [/FD] | LOCAL\n", .version = "Start v1.0"});
}
