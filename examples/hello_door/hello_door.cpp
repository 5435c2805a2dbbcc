// hello_door — the smallest whole door on the Hingework kit, as the guide shows it: start-up,
// a greeting, one question, the answer, a pause and the way back to the BBS.
#include <string>

#include <hingework/hingework.h>

namespace {

void Hello(hw::Door& door) {
    door.rec.doorTitle = "Hello Door";  // shown on the sysop's status line
    door.rec.doorVersion = " v1.0";
    door.rec.doorShortName = "HELLO";
    door.rec.inactivitySeconds = 120;  // a silent caller is sent back after two minutes
    // Reads the drop file the BBS wrote (or LOCAL); a caller it marks ANSI gets ANSI at once.
    hw::StartDoor(door, {.graphicsFromDropFile = true});

    int16_t bg = 0;
    hw::ClearScreen(door, bg);
    // Colour codes only in the door's own texts: "@...@" is light cyan.
    hw::DisplayText(door, "Welcome to the @Hello Door@!", {.fg = 14, .row = 2, .centre = 1, .codes = 1});
    hw::DisplayText(door, hw::kKitNameAndVersion, {.fg = 7, .row = 3, .centre = 1});

    // Every wait is an InputLine: the kit watches time, carrier and the sysop's keys meanwhile.
    hw::InputLine(door, {.maxLen = 30, .echoFg = 11, .prompt = "Your favourite colour? ",
                         .promptFg = 10, .promptRow = 5, .promptCol = 1});
    // What the caller typed goes out as it is (codes off, the default).
    hw::DisplayText(door, "So, " + door.rec.firstName + ", you like " + door.rec.inputText + ".",
                    {.newline = 1});
    hw::PressEnter(door);
    hw::EndDoor(door, "Y");  // goodbye lines, the drop file written back, the exit code
}

}  // namespace

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, Hello); }
