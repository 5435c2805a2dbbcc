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

}  // namespace hw
