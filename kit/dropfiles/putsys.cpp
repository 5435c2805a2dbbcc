// putsys — write-back dispatch and the message for a kind without a format.
#include "kit/dropfiles/putsys.h"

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

void PutSys(Door& door) {
    Guard(door, [&] {
        const DropFormat* format = DropFormatOfKind(door.rec.dropFileKind);
        if (!format) {
            ShowWriteBackError(door);
            return;
        }
        if (format->write) format->write(door);
    });
}

}  // namespace hw
