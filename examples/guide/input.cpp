// input — the three ways to ask: a line, a key out of a set, a hot-key menu.
#include <hingework/hingework.h>

void Input(hw::Door& door) {
    hw::StartDoor(door, {.graphicsFromDropFile = true});
    hw::InputLine(door, {.maxLen = 20, .prompt = "A line? "});
    hw::DisplayText(door, "You typed: " + door.rec.inputText, {.newline = 1});

    const char yes = hw::GetAnswer(door, {.keys = "YN", .prompt = "Go on (Y/N)? "});
    if (yes == 'N') hw::EndDoor(door, "N");

    const char pick = hw::HotKeyMenu(door, {.keys = "ABQ", .text = "(@A@)pples\n(@B@)ananas\n(@Q@)uit",
                                            .clear = 0, .prompt = "Pick? "});
    hw::DisplayText(door, std::string("You picked ") + pick + ".", {.newline = 1});
    hw::EndDoor(door, "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, Input); }
