// colours — output: colour codes in the door's own texts, the caller's own text literally.
#include <hingework/hingework.h>

void Colours(hw::Door& door) {
    hw::StartDoor(door, {.graphicsFromDropFile = true});
    int16_t bg = 0;
    hw::ClearScreen(door, bg);
    // "@...@" light cyan, "^...^" light red, "{...{" yellow; a "*" before one makes it dark.
    hw::DisplayText(door, "Codes: @cyan@ ^red^ {yellow{ *@dark cyan@", {.fg = 7, .row = 2, .col = 1, .codes = 1});
    hw::InputLine(door, {.maxLen = 30, .prompt = "Your name? ", .promptRow = 4, .promptCol = 1});
    // A caller's text never holds codes: DisplayLiteral writes it as it is, in the colours
    // of the line before it.
    hw::DisplayText(door, "Hello, ", {.fg = 14});
    hw::DisplayLiteral(door, door.rec.inputText);
    hw::DisplayText(door, "!", {.fg = 14, .newline = 1});
    hw::EndDoor(door, "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, Colours); }
