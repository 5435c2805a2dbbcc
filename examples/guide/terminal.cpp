// terminal — what the kit knows of the caller's terminal. With graphicsFromDropFile the drop
// file's graphics word is the answer; without it, DetectGraphics asks the terminal (about 2 s).
#include <string>

#include <hingework/hingework.h>

void Terminal(hw::Door& door) {
    hw::StartDoor(door, {.graphicsFromDropFile = true});
    const hw::CallerRecord& r = door.rec;
    hw::DisplayText(door, std::string("Colour (ansiMode): ") + (r.ansiMode ? "yes" : "no") +
                              ", ANSI screen (ansiTerminal): " + (r.ansiTerminal ? "yes" : "no") +
                              ", UTF-8: " + (r.terminalUtf8 ? "yes" : "no"), {.newline = 1});
    hw::EndDoor(door, "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, Terminal); }
