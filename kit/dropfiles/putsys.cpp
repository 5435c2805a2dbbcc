// putsys — write-back dispatch and the message for a kind without a format.
#include "kit/dropfiles/putsys.h"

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
    WaitSeconds(door, 4);
}

}  // namespace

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
