// top_ten — the Top Ten offer. Reads the pointer file in the current directory and the list it
// names; the list's colour codes are shown as they stand.
#include "kit/display/top_ten.h"

#include <array>
#include <string>
#include <vector>

#include "kit/console/input_line.h"
#include "kit/core/files.h"
#include "kit/core/numbers.h"
#include "kit/display/display.h"
#include "kit/display/file_view.h"
#include "kit/display/pauses.h"

namespace hw {
namespace {

constexpr int16_t kLocPointerFile = 330;
constexpr int16_t kLocListFile = 331;

constexpr size_t kListLines = 14;
// Bright white title, light green and yellow headings, a light red rule, nine light cyan
// entries and a yellow last line.
constexpr std::array<int16_t, kListLines> kLineColors = {15, 10, 14, 12, 11, 11, 11,
                                                         11, 11, 11, 11, 11, 11, 14};
constexpr size_t kShortestPointerFile = 10;

void ClearBoth(Door& door) {
    int16_t bg = 0;
    ClearScreen(door, bg);
}

}  // namespace

void ShowTopTen(Door& door, std::string_view ask) {
    Guard(door, [&] {
        CallerRecord& r = door.rec;
        ClearBoth(door);
        if (Upper(ask) == "Y") {
            DisplayText(door,
                        std::string_view(
                            "                Would you like to see the Top Ten List? [Y/n] > "),
                        {.fg = 14, .row = 11, .col = 1});
            InputLine(door, 1, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
            if (Upper(r.inputText) == "N") return;
        }

        const std::string pointer = Trim(r.doorShortName) + ".BUL";
        if (FileExists(pointer)) {
            const std::string bytes = ReadWholeFile(ResolvePath(pointer), kLocPointerFile);
            if (bytes.size() < kShortestPointerFile) {
                NewLines(door, 2);
                DisplayText(door, std::string_view("Sorry, couldn't find the Top Ten List!"),
                            {.fg = 12, .beep = 1, .newline = 1, .centre = 1});
                PressEnter(door);
                return;
            }
            const std::vector<std::string> lines = TextFileLines(bytes);
            // Blanks around the name are padding a sysop may add to reach the minimum size.
            r.topTenFile = lines.empty() ? std::string() : Trim(lines.front());
        }

        ClearBoth(door);
        const std::vector<std::string> list =
            TextFileLines(ReadWholeFile(ResolvePath(r.topTenFile), kLocListFile));
        if (list.size() < kListLines) throw RuntimeError(err::kInputPastEnd, kLocListFile);
        for (size_t i = 0; i < kListLines; ++i)
            DisplayText(door, std::string_view(list[i]), {.fg = kLineColors[i], .newline = 1});
        PressEnter(door);
    });
}

}  // namespace hw
