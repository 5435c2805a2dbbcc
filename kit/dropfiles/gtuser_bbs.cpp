// gtuser_bbs — GTUSER.BBS, a single text line: level character, first and last name, an
// unused field, speed, graphics, last call date, two time limits, and the logon time HH:MM
// at its end. Fields are found by the blanks between them; nine blanks at least.
#include "kit/dropfiles/gtuser_bbs.h"

#include <algorithm>
#include <array>

#include "kit/core/errors.h"
#include "kit/core/numbers.h"
#include "kit/core/hngwrk.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

constexpr int16_t kLocation = 45;

// The door configuration file's lines 5 and 6: port and node, read for this format only.
void TakeConfigLines(Door& door) {
    CallerRecord& rec = door.rec;
    const std::vector<std::string>& config = door.drop.configLines;
    if (config.size() >= 5) {
        rec.comPortText = config[4];
        rec.comPort = ClampToInt16(config[4]);
    }
    if (config.size() >= 6) rec.nodeNumber = ClampToInt16(config[5]);
    rec.comPort = std::max<int16_t>(rec.comPort, 1);
    rec.nodeNumber = std::max<int16_t>(rec.nodeNumber, 1);
}

// The next blank at or after from; a line with too few blanks is an error.
std::size_t BlankFrom(const std::string& line, std::size_t from) {
    std::size_t at = line.find(' ', from);
    if (at == std::string::npos) throw RuntimeError(err::kIllegalFunctionCall, kLocation);
    return at;
}

}  // namespace

int32_t GtuserLevel(char code) {
    if (code >= '0' && code <= '9') return 110 - code;
    if (code >= 'A' && code <= 'Z') return 117 - code;
    if (code >= 'a' && code <= 'z') return 123 - code;
    return 63;
}

void ReadGtuserBbs(Door& door) {
    TakeConfigLines(door);
    std::string path = OpenDropFile(door, DropPathToOpen(door), kLocation);
    lines::SplitFile file = lines::ReadLineFile(path, 1, lines::Trimming::Blanks, kLocation);
    door.drop.openedPath = path;
    door.drop.textLines = file.lines;
    const std::string line = file.lines.empty() ? std::string() : file.lines[0];
    if (line.empty()) throw RuntimeError(err::kIllegalFunctionCall, kLocation);

    // b[1] .. b[9]: b7 skips the character after b6, which may itself be a blank.
    std::array<std::size_t, 10> b{};
    b[1] = BlankFrom(line, 0);
    for (int k = 2; k <= 6; ++k) b[k] = BlankFrom(line, b[k - 1] + 1);
    b[7] = BlankFrom(line, b[6] + 2);
    for (int k = 8; k <= 9; ++k) b[k] = BlankFrom(line, b[k - 1] + 1);
    auto field = [&](int from) {
        return Trim(std::string_view(line).substr(b[from], b[from + 1] - b[from]));
    };

    CallerRecord& rec = door.rec;
    rec.securityLevel = GtuserLevel(line[0]);
    rec.firstName = field(1);
    rec.lastName = field(2);
    if (rec.lastName == ";") rec.lastName = " ";
    rec.userName = rec.firstName + " " + rec.lastName;

    std::string speed = field(4);
    std::size_t comma = speed.find(',');
    if (comma != std::string::npos) {
        rec.lockedRateText = Trim(speed.substr(0, comma));
        rec.baudText = Trim(speed.substr(comma + 1));
    } else {
        rec.baudText = speed;
    }
    if (speed.find("LOCAL") != std::string::npos) {
        rec.baudText = "LOCAL";
        rec.localMode = 1;
    }
    if (field(5) == "ANSI") rec.ansiMode = -1;
    rec.lastCallDate = field(6);
    int16_t firstLimit = ClampToInt16(field(7));
    int16_t secondLimit = ClampToInt16(field(8));

    rec.logonTimeText = line.substr(line.size() >= 5 ? line.size() - 5 : 0);
    rec.logonMinute = MinuteOfDay(rec.logonTimeText);
    const LocalTime now = door.clock.Local();
    int32_t used = now.hour * 60 + now.minute - rec.logonMinute;
    if (used < 0) used += 1440;  // the call began before midnight
    rec.minutesLeft = ClampedInt16(double(std::min(firstLimit, secondLimit)) - used);
    rec.localDisplay = -1;
}

}  // namespace hw
