// display_file — chooses the file by the caller's terminal and hands it to the viewers; it
// reads and writes nothing itself.
#include "kit/display/display_file.h"

#include <iterator>

#include "kit/core/files.h"
#include "kit/core/numbers.h"
#include "kit/display/display.h"
#include "kit/display/file_view.h"

namespace hw {
namespace {

bool HasExtension(std::string_view name, std::string_view ext) {
    return name.size() > ext.size() && Upper(name.substr(name.size() - ext.size())) == ext;
}

}  // namespace

std::string DisplayFileName(const Door& door, std::string_view base) {
    if ((HasExtension(base, ".ANS") || HasExtension(base, ".ASC")) && FileExists(base))
        return ResolvePath(base);
    // An ANSI caller takes the plain file too, where the screen has no ANSI form.
    constexpr std::string_view kExtensions[] = {".ANS", ".ASC"};
    const size_t first = door.rec.ansiTerminal != 0 ? 0 : 1;
    for (size_t i = first; i < std::size(kExtensions); ++i) {
        const std::string name = std::string(base) + std::string(kExtensions[i]);
        if (FileExists(name)) return ResolvePath(name);
    }
    return {};
}

std::string DisplayFileFor(Door& door, std::string_view base, const DisplayFileOptions& o) {
    return Guard(door, [&] {
        const std::string name = DisplayFileName(door, base);
        if (name.empty()) {
            ShowTextFile(door, std::string(base) + ".ASC", o.pauseAtEnd, o.clear == 1 ? 1 : 2);
            return std::string();
        }
        if (HasExtension(name, ".ANS")) {
            if (o.clear == 1) {
                int16_t bg = 0;
                ClearScreen(door, bg);
            }
            SendRawFile(door, name, o.pauseAtEnd == 1 ? 1 : 0, 0);
        } else {
            ShowTextFile(door, name, o.pauseAtEnd, o.clear == 1 ? 1 : 2);
        }
        return name;
    });
}

}  // namespace hw
