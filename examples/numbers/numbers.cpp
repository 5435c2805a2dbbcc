// numbers — a number game and a tour of the kit's everyday calls, in the form a door author
// writes them: ANSI as the drop file says, a display file chosen for the caller's terminal,
// the caller's name shown literally, a hot-key menu, a key from a set, a shared tally every
// node adds to, who is on, a line to another node's caller and a page for the sysop.
#include <cstdlib>
#include <string>

#include <hingework/hingework.h>

namespace {

constexpr const char* kTally = "NUMBERS.DAT";  // games won on every node, one number

int Tally(std::string_view text) { return text.empty() ? 0 : std::atoi(std::string(text).c_str()); }

// Adds n to the tally under the lock every node takes; the new tally.
int AddToTally(hw::Door& door, int n) {
    int now = 0;
    hw::UpdateSharedFile(door, kTally, [&](std::string_view current) {
        now = Tally(current) + n;
        return std::to_string(now) + "\r\n";
    });
    return now;
}

void Play(hw::Door& door) {
    const int secret = 1 + static_cast<int>(hw::SecondsOfDay(door) % 100);
    for (int tries = 1; tries <= 7; ++tries) {
        hw::InputLine(door, {.maxLen = 3, .echoFg = 11, .prompt = "Your guess (1-100)? ", .promptFg = 10});
        const int guess = std::atoi(door.rec.inputText.c_str());
        if (guess == secret) {
            const int won = AddToTally(door, 1);
            hw::DisplayText(door, "Right in " + std::to_string(tries) + "! Games won on every node: " +
                                      std::to_string(won), {.fg = 14, .newline = 1});
            return;
        }
        hw::DisplayText(door, guess < secret ? "Higher." : "Lower.", {.fg = 7, .newline = 1});
    }
    hw::DisplayText(door, "It was " + std::to_string(secret) + ".", {.fg = 12, .newline = 1});
}

void ListNodes(hw::Door& door) {
    for (const hw::NodeCaller& n : hw::WhoIsOn(door)) {
        hw::DisplayText(door, "Node " + std::to_string(n.node) + ": ", {.fg = 10});
        hw::DisplayLiteral(door, n.caller);  // a name is the caller's text, shown as it is
        hw::DisplayText(door, " in " + n.door + ", " + std::to_string(n.minutesLeft) + " min left",
                        {.fg = 10, .newline = 1});
    }
}

void MessageANode(hw::Door& door) {
    hw::InputLine(door, {.maxLen = 3, .prompt = "To node? ", .promptFg = 10});
    const int node = std::atoi(door.rec.inputText.c_str());
    hw::InputLine(door, {.maxLen = 70, .prompt = "Message? ", .promptFg = 10});
    const bool sent = hw::SendNodeMessage(door, node, door.rec.inputText);
    hw::DisplayText(door, sent ? "Sent." : "Nobody is on node " + std::to_string(node) + ".",
                    {.fg = 14, .newline = 1});
}

void Race(hw::Door& door) {  // the shared file's test: 1,000 additions in a row
    int now = 0;
    for (int i = 0; i < 1000; ++i) now = AddToTally(door, 1);
    hw::DisplayText(door, "Added 1,000; the tally is " + std::to_string(now) + ".", {.fg = 14, .newline = 1});
}

void Numbers(hw::Door& door) {
    door.rec.doorTitle = "Numbers";
    door.rec.doorVersion = " v1.0";
    door.rec.doorShortName = "NUMBERS";
    door.rec.inactivitySeconds = 300;
    // A caller the BBS marks ANSI gets ANSI at once: no probe, no wait.
    hw::StartDoor(door, {.graphicsFromDropFile = true});

    hw::DisplayFileFor(door, "NUMBERS");  // NUMBERS.ANS for ANSI, NUMBERS.ASC otherwise
    hw::DisplayText(door, "Welcome, ", {.fg = 14, .row = 20, .col = 1});
    hw::DisplayLiteral(door, door.rec.userName, {.newline = 1});
    for (;;) {
        const char key = hw::HotKeyMenu(door, {
            .keys = "PWMSRQ",
            .text = "(@P@)lay  (@W@)ho is on  (@M@)essage a node  (@S@)ysop  (@R@)ace  (@Q@)uit",
            .fg = 15, .clear = 0, .prompt = "Your choice? ", .promptFg = 10});
        switch (key) {
            case 'P': Play(door); break;
            case 'W': ListNodes(door); break;
            case 'M': MessageANode(door); break;
            case 'R': Race(door); break;
            case 'S':
                hw::DisplayText(door, hw::PageSysop(door) ? "Thanks for the chat." : "Maybe later.",
                                {.fg = 14, .newline = 1});
                break;
            case 'Q':
                if (hw::GetAnswer(door, {.keys = "YN", .prompt = "Really quit (Y/N)? ", .promptFg = 12}) == 'Y')
                    hw::EndDoor(door, "Y");
                break;
            default:  // '\0': the menu's wait ended without a key (carrier lost, locally on)
                hw::EndDoor(door, "N");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return hw::RunDoorProcess(argc, argv, Numbers,
                              {.usage = "Usage: numbers DOOR.CFG [/FD] | LOCAL   the number game door\n",
                               .version = "Numbers v1.0"});
}
