// config_file — reading the door configuration file's lines.
#include "kit/core/config_file.h"

#include "kit/core/command_line.h"
#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/text_lines.h"

namespace hw {
namespace {

// The door configuration file as lines: only its first six are ever used, each no longer
// than the longest text the kit holds (a longer one is error 14, Out of String Space), so
// no more of the file than they can fill is read. Lines end in CR LF, LF or CR; a DOS
// end-of-file mark (Ctrl-Z) ends the text.
constexpr std::size_t kConfigLinesUsed = 6;

}  // namespace

std::vector<std::string> ReadConfigLines(std::string_view path) {
    const std::string text = ReadFileHead(
        ResolvePath(path), kConfigLinesUsed * (kMaxTextLength + 2) + 1, loc::kConfigFile);
    return SplitLines(text, kConfigLinesUsed, Trimming::Keep, loc::kConfigFile).lines;
}

void ReadConfiguration(Door& door, std::string_view path) {
    CallerRecord& rec = door.rec;
    std::vector<std::string> lines = ReadConfigLines(path);
    if (lines.size() < 4)
        throw RuntimeError(err::kInputPastEnd, loc::kConfigFile,
                           std::string(path) +
                               " needs 4 lines: drop file, BBS name, sysop first name, sysop last name");
    DropPath drop = MakeDropPath(lines[0], door.env);
    rec.dropFilePath = std::move(drop.upper);
    door.drop.dropFilePathAsGiven = std::move(drop.asGiven);
    rec.bbsName = Trim(lines[1]);
    rec.sysopFirstName = Trim(lines[2]);
    rec.sysopLastName = Trim(lines[3]);
    rec.sysopName = rec.sysopFirstName + " " + rec.sysopLastName;
    door.drop.configLines = std::move(lines);
}

}  // namespace hw
