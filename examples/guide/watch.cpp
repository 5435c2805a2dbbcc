// watch — what the kit watches while a door waits: the caller's time, inactivity, carrier,
// and an answer's own time-out.
#include <hingework/hingework.h>

void Watch(hw::Door& door) {
    door.rec.inactivitySeconds = 120;  // no key for two minutes: the caller is sent back
    hw::StartDoor(door);
    // Under 2 minutes left counts as time expired: such a caller is ended at the first wait.
    hw::DisplayText(door, "Minutes left: " + std::to_string(door.rec.minutesLeft), {.newline = 1});
    hw::InputLine(door, {.maxLen = 10, .timeoutSecs = 2, .prompt = "Quick, a word? "});
    if (door.rec.inputText == "-1") hw::DisplayText(door, "Too slow.", {.newline = 1});
    hw::EndDoor(door, "N");
}

int main(int argc, char** argv) { return hw::RunDoorProcess(argc, argv, Watch); }
