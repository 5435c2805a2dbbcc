// putsys — write-back dispatch and the message for a kind without a format.
#include "kit/dropfiles/putsys.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "kit/core/hngwrk.h"
#include "kit/dropfiles/getsys.h"

namespace hw {
namespace {

// Shown on the local screen only; shut-down goes on afterwards.
void ShowWriteBackError(Door& door) {
    LocalConsole& screen = door.console;
    screen.Bell();
    screen.SetAttr(PcAttr(7, 0));
    BigLetters(door, "ERROR!", "#", 8, 20, 207);
    screen.SetCursor(20, 20);
    screen.Write("Error writing System File!!");
    // The line under it: what the kit was asked to write.
    const std::string why = "No drop file of a known format was read (kind " +
                            std::to_string(door.rec.dropFileKind) + "), so none can be written back.";
    screen.SetCursor(21, 1);
    screen.Write(why);
    screen.Notice("Error writing System File!!");
    screen.Notice(why);
    WaitSeconds(door, 4);
}

}  // namespace

void TakeDropFileAsOwn(Door& door) {
    struct stat st {};
    const bool known = !door.drop.openedPath.empty() && ::stat(door.drop.openedPath.c_str(), &st) == 0;
    door.drop.ownDevice = known ? static_cast<uint64_t>(st.st_dev) : 0;
    door.drop.ownInode = known ? static_cast<uint64_t>(st.st_ino) : 0;
}

bool DropFileStillOwn(const Door& door, std::string& why) {
    if (door.drop.ownDevice == 0 && door.drop.ownInode == 0) return true;
    struct stat st {};
    if (::stat(door.drop.openedPath.c_str(), &st) != 0) {
        // Gone: the write-back makes it anew where the door read it, as it always has.
        if (errno == ENOENT) return true;
        why = std::string(std::strerror(errno));
    } else if (static_cast<uint64_t>(st.st_dev) == door.drop.ownDevice &&
               static_cast<uint64_t>(st.st_ino) == door.drop.ownInode) {
        return true;
    } else {
        why = "another file is there now";
    }
    why = "Hingework: drop file " + door.drop.openedPath + " not written back: " + why +
          " (not the file the door read)";
    return false;
}

void PutSys(Door& door) {
    Guard(door, [&] {
        // A caller who came without a host was read from no drop file: none to write back.
        if (door.hostlessCaller) return;
        const DropFormat* format = DropFormatOfKind(door.rec.dropFileKind);
        if (!format) {
            ShowWriteBackError(door);
            return;
        }
        if (format->write) format->write(door);
    });
}

}  // namespace hw
