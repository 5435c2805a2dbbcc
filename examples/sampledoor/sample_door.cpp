// sample_door — a small door built on the Hingework kit, written to be read first by a door
// author: start-up, the terminal probe, a paged text file, an ANSI screen, the Top Ten offer
// and the way out. Like any door it runs in its own directory (run.sh starts it there) and
// opens its files there by bare name; the door configuration file on its command line says
// where the BBS's drop file is. It never builds a path from anything a caller types.
#include <string>

#include "kit/process/door_process.h"
#include "kit/console/input_line.h"
#include "kit/core/hngwrk.h"
#include "kit/display/detect_graphics.h"
#include "kit/display/display.h"
#include "kit/display/file_view.h"
#include "kit/display/pauses.h"
#include "kit/display/top_ten.h"
#include "kit/core/session/end_door.h"
#include "kit/core/session/start_door.h"

namespace sample {
namespace {

using hw::Door;

// Colours are the PC text-mode numbers.
constexpr int16_t kYellow = 14, kLightCyan = 11, kLightMagenta = 13, kLightRed = 12;

void Greet(Door& door) {
    int16_t bg = 0;
    hw::ClearScreen(door, bg);
    // Colour codes are for the door's own texts: "@...@" is light cyan, "%}...}" blinks in
    // bright white. They are turned into ANSI for colour callers and stripped for the rest.
    hw::DisplayText(door, std::string_view("Welcome to the @Sample Door@, a tour of the %}Hingework} kit."),
                    kYellow, 0, 0, 0, 2, 1, 1, 1, 0, 1);
    // Text from the drop file or the caller goes out with codes 0, so a name holding "@" or
    // "^" is shown as it is.
    hw::DisplayText(door, "Hello, " + door.rec.firstName + "!", kLightCyan, 0, 0, 0, 4, 1, 1, 1, 0, 0);
}

void ShowMenu(Door& door) {
    int16_t bg = 0;
    hw::ClearScreen(door, bg);
    const char* const lines[] = {
        "  @1@  Read the door's news (a text file, page by page)",
        "  @2@  See the title screen (an ANSI screen)",
        "  @3@  The Top Ten",
        "  @Q@  Back to the BBS",
    };
    int16_t row = 3;
    for (const char* line : lines) {
        hw::DisplayText(door, std::string_view(line), kLightMagenta, 0, 0, 0, row, 1, 0, 0, 0, 1);
        row = static_cast<int16_t>(row + 2);
    }
}

void ShowTitleScreen(Door& door) {
    if (door.rec.ansiTerminal != 0) {
        // Sent as it is, in 256-byte blocks; the caller may stop it with Q, X or a blank.
        hw::SendRawFile(door, std::string_view("SAMPLE.ANS"), 1, 0);
        return;
    }
    hw::NewLines(door, 1);
    hw::DisplayText(door, std::string_view("The title screen needs a terminal that takes ANSI."),
                    kLightRed, 0, 0, 0, 0, 0, 1, 1, 0, 0);
    hw::PressEnter(door);
}

void Run(Door& door) {
    hw::CallerRecord& r = door.rec;
    r.doorTitle = "Sample Door";
    r.doorVersion = " v1.0";
    r.doorShortName = "SAMPLE";  // the Top Ten pointer file is SAMPLE.BUL
    r.inactivitySeconds = 240;
    hw::StartDoor(door);

    // The drop file may not say whether the caller's terminal takes ANSI; ask it. This only
    // ever turns the flag on (about four seconds when the terminal stays silent).
    hw::DetectGraphics(door);

    Greet(door);
    hw::PressEnter(door);

    for (;;) {
        ShowMenu(door);
        // One key, echoed in light red; the line input is where the kit watches the time
        // limit, inactivity, the carrier and the sysop's keys.
        hw::InputLine(door, 1, 0, kLightRed, 0, 1, "Your choice? ", kYellow, 0, 12, 3, 1);
        const std::string choice = r.inputText;
        if (choice == "1") {
            hw::ShowTextFile(door, std::string_view("SAMPLE.TXT"), 1, 1);
        } else if (choice == "2") {
            ShowTitleScreen(door);
        } else if (choice == "3") {
            hw::ShowTopTen(door, "Y");
        } else if (choice == "q" || choice == "Q") {
            // "Y": the goodbye lines, the drop file written back, the exit code for the BBS.
            hw::EndDoor(door, "Y");
        }
    }
}

}  // namespace
}  // namespace sample

int main(int argc, char** argv) {
    return hw::RunDoorProcess(argc, argv, [](hw::Door& door) { sample::Run(door); });
}
