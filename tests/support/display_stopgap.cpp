// display_stopgap — TEST-ONLY weak stand-ins; see the header. Remove once the real
// routines are on main.
#include "tests/support/display_stopgap.h"

#include "kit/console/status_lines.h"
#include "kit/core/error_trap.h"
#include "kit/core/watch.h"
#include "kit/serial/serial.h"

namespace hw {

__attribute__((weak)) void SerialWrite(Door& door, std::string_view bytes) {
    door.line.Write(bytes);
}
__attribute__((weak)) void SerialPurgeInput(Door& door) { door.line.PurgeInput(); }
__attribute__((weak)) bool SerialDataWaiting(Door& door) { return door.line.DataWaiting(); }
__attribute__((weak)) int16_t SerialReadByte(Door& door) {
    int b = door.line.ReadByte();
    return static_cast<int16_t>(b < 0 ? 0 : b);
}
__attribute__((weak)) void UpdateStatusLine(Door&) {}
__attribute__((weak)) void ErrorTrap(Door&, int16_t, int16_t) { throw DoorEnded{0}; }
__attribute__((weak)) void HandleCarrierLoss(Door&) {}

}  // namespace hw
