// config_file — reading the door configuration file's lines.
#include "kit/core/config_file.h"

#include "kit/core/command_line.h"
#include "kit/core/errors.h"
#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"

namespace hw {
namespace {

// The door configuration file as lines: only its first six are ever used, each no longer
// than the longest text the kit holds (a longer one is error 14, Out of String Space), so
// no more of the file than they can fill is read. Lines end in CR LF, LF or CR; a DOS
// end-of-file mark (Ctrl-Z) ends the text.
constexpr std::size_t kConfigLinesUsed = 6;
constexpr std::size_t kMaxConfigLine = 32767;
constexpr int16_t kOutOfStringSpace = 14;

}  // namespace

std::vector<std::string> ReadConfigLines(std::string_view path) {
    std::string text = ReadFileHead(ResolvePath(path), kConfigLinesUsed * (kMaxConfigLine + 2) + 1,
                                    loc::kConfigFile);
    if (size_t eof = text.find('\x1a'); eof != std::string::npos) text.resize(eof);
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size() && lines.size() < kConfigLinesUsed; ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            if (current.size() == kMaxConfigLine)
                throw RuntimeError(kOutOfStringSpace, loc::kConfigFile);
            current += c;
        }
    }
    if (!current.empty() && lines.size() < kConfigLinesUsed) lines.push_back(std::move(current));
    return lines;
}

void ReadConfiguration(Door& door, std::string_view path) {
    CallerRecord& rec = door.rec;
    std::vector<std::string> lines = ReadConfigLines(path);
    if (lines.size() < 4) throw RuntimeError(err::kInputPastEnd, loc::kConfigFile);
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
