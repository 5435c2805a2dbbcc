// serial — the kit's serial-line routines over the door's SerialPort.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

void SerialOpen(Door& door, int16_t port, int16_t& word, int16_t dataBits, int16_t parity,
                int32_t baud, int16_t flow, int16_t fossil);
void SerialClose(Door& door);
void SerialPurgeInput(Door& door);
bool SerialDataWaiting(Door& door);
/// Next received byte, 0 when none.
int16_t SerialReadByte(Door& door);
bool SerialCarrierLost(Door& door);
void SerialSetDtr(Door& door, int16_t on);
/// Output the kit did not build for the caller's screen model: compact output first pays the
/// colour reset it left out, and forgets the caller's cursor and colour.
void SerialWrite(Door& door, std::string_view bytes);
/// Output the display writer built and accounted for in door.callerScreen.
void SerialWriteBuilt(Door& door, std::string_view bytes);
/// SerialWriteBuilt for a writer already inside a Guard of its own (DisplayText's echo): the
/// same send, without a second guard; a run-time error goes to the writer's guard.
void SendBuiltInGuard(Door& door, std::string_view bytes);
/// Sends what InOneWrite held (its last step).
void SendHeldOutput(Door& door);

/// Runs body with the caller's output held, then sends what it wrote in one write: the
/// pieces of one step (a key's echo and the wrap it causes) reach the caller together, in
/// the same bytes. Nested holds send at the outermost. An exception out of body (the door
/// ending in the trap) drops what was held.
template <class F>
void InOneWrite(Door& door, F&& body) {
    ++door.outputHolds;
    try {
        body();
    } catch (...) {
        if (--door.outputHolds == 0) door.heldOutput.clear();
        throw;
    }
    if (--door.outputHolds == 0 && !door.heldOutput.empty()) SendHeldOutput(door);
}

}  // namespace hw
