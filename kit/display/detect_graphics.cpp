// detect_graphics — the terminal probes. Sends the probes, waits through WaitSeconds and reads
// what came back; shows nothing on either screen.
#include "kit/display/detect_graphics.h"

#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/serial/serial.h"

namespace hw {

void DetectGraphics(Door& door) {
    Guard(door, [&] {
        CallerRecord& r = door.rec;
        if (r.localMode) {
            r.ansiTerminal = -1;
            return;
        }
        if (r.ripProbe != 0) {
            SerialPurgeInput(door);
            r.ripAnswer.clear();
            SerialWrite(door, "\x1b[!");
            WaitSeconds(door, 1);
            while (SerialDataWaiting(door)) r.ripAnswer += static_cast<char>(SerialReadByte(door));
            if (Upper(r.ripAnswer).find("RIP") != std::string::npos) r.ripTerminal = 1;
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            SerialPurgeInput(door);
            SerialWrite(door, "\x1b[6n");
            WaitSeconds(door, 2);
            // The full cursor report is not parsed: the first "[" of any answer decides.
            while (SerialDataWaiting(door)) {
                if (SerialReadByte(door) == '[') {
                    r.ansiTerminal = -1;
                    SerialPurgeInput(door);
                    return;
                }
            }
        }
    });
}

}  // namespace hw
