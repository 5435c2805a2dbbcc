// open_drop_file — the path to open and the shared open step of every reader.
#include "kit/dropfiles/open_drop_file.h"

#include <optional>

#include "kit/core/files.h"
#include "kit/core/hngwrk.h"

namespace hw {

std::string DropPathToOpen(const Door& door) {
    return door.drop.dropFilePathAsGiven.empty() ? door.rec.dropFilePath
                                                 : door.drop.dropFilePathAsGiven;
}

std::string OpenDropFile(Door& door, std::string_view path, int16_t location) {
    return Guard(door, [&] {
        if (std::optional<std::string> found = FindFile(path)) {
            // What a door killed in its write-back left beside this file goes now.
            RemoveStaleTemporaries(*found);
            return *found;
        }
        // Told on the local screen only; the caller sees nothing.
        LocalConsole& screen = door.console;
        screen.SetAttr(PcAttr(7, 0));
        screen.Bell();
        screen.SetAttr(PcAttr(12, 0));
        screen.SetCursor(19, 20);
        screen.Write("Error reading System File!!");
        screen.Notice("Error reading System File!! " + std::string(path));
        WaitSeconds(door, 4);
        throw RuntimeError(err::kFileNotFound, location,  // to the error trap
                           std::string(path) + ": the drop file is not there; the BBS writes it "
                                               "for each caller before it starts the door");
    });
}

}  // namespace hw
