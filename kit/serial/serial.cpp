// serial — the kit's serial-line routines: thin guarded calls on the door's SerialPort.
// The line keeps the speed, framing and flow control the BBS set, so the data-bits,
// parity, baud and flow arguments are accepted for the kit's calling order and not used.
#include "kit/serial/serial.h"

#include <algorithm>
#include <string>

#include "kit/serial/caller_screen.h"

namespace hw {

void SerialOpen(Door& door, int16_t port, int16_t& word, int16_t /*dataBits*/, int16_t /*parity*/,
                int32_t /*baud*/, int16_t /*flow*/, int16_t fossil) {
    Guard(door, [&] { door.line.Open(port, word, fossil != 0); });
}

void SerialClose(Door& door) {
    Guard(door, [&] { door.line.Close(); });
}

void SerialPurgeInput(Door& door) {
    Guard(door, [&] { door.line.PurgeInput(); });
}

bool SerialDataWaiting(Door& door) {
    return Guard(door, [&] { return door.line.DataWaiting(); });
}

int16_t SerialReadByte(Door& door) {
    return Guard(door, [&] {
        int byte = door.line.ReadByte();
        return static_cast<int16_t>(byte < 0 ? 0 : byte);
    });
}

bool SerialCarrierLost(Door& door) {
    return Guard(door, [&] { return door.line.CarrierLost(); });
}

void SerialSetDtr(Door& door, int16_t on) {
    Guard(door, [&] { door.line.SetDtr(on != 0); });
}

void SerialWrite(Door& door, std::string_view bytes) {
    Guard(door, [&] {
        std::string owed = BeforeForeignOutput(door);
        if (owed.empty()) {
            door.line.Write(bytes);
        } else {
            door.line.Write(owed.append(bytes));
        }
    });
}

void NoteCallerTerminal(Door& door) {
    const CallerTerminal t = door.line.Terminal();
    CallerRecord& r = door.rec;
    if (t.columns > 0) r.terminalColumns = static_cast<int16_t>(std::min(t.columns, 999));
    if (t.rows > 0) r.terminalRows = static_cast<int16_t>(std::min(t.rows, 999));
    if (!t.type.empty()) r.terminalType = t.type;
    r.terminalUtf8 = t.utf8 ? 1 : 0;
}

void SerialWriteBuilt(Door& door, std::string_view bytes) {
    Guard(door, [&] { door.line.Write(bytes); });
}

}  // namespace hw
