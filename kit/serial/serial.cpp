// serial — the kit's serial-line routines: thin guarded calls on the door's SerialPort.
// The line keeps the speed, framing and flow control the BBS set, so the data-bits,
// parity, baud and flow arguments are accepted for the kit's calling order and not used.
#include "kit/serial/serial.h"

#include <string>

#include "kit/core/signals.h"
#include "kit/core/wait.h"
#include "kit/serial/caller_screen.h"

namespace hw {

namespace {

bool IsEndKey(const std::string& key) {
    return key.size() == 2 && key[0] == '\0' && static_cast<uint8_t>(key[1]) == scan::kF8;
}

// The rest of a write the line did not take: sent as room comes, or dropped (see Send).
// Kept out of Send, so that a write the line takes at once pays nothing for it.
[[gnu::noinline]] void WaitForRoom(Door& door) {
    SerialPort& line = door.line;
    if (door.endKeyUsed) {
        line.AbandonOutput(/*callerGone=*/false);
        return;
    }
    StallWatch stall(line, door.clock.NowMs());
    for (SerialPort::WriteState state = SerialPort::WriteState::Stalled;
         state == SerialPort::WriteState::Stalled;) {
        for (std::string key = door.console.ReadKey(); !key.empty(); key = door.console.ReadKey()) {
            if (!IsEndKey(key)) continue;
            line.AbandonOutput(/*callerGone=*/false);
            door.endKeyUsed = door.endAfterStall = true;
            return;
        }
        if (HangupSignalled() || stall.Expired(door.clock.NowMs())) {
            line.AbandonOutput(/*callerGone=*/true);  // reported as carrier loss
            return;
        }
        pollfd room{line.WriteFd(), POLLOUT, 0};
        (void)Wait(door, WaitFor{.keys = true, .stopSignal = true,
                                 .deadlineMs = stall.WakeMs(door.clock.NowMs()), .extra = {&room, 1}});
        state = line.WriteNow({});
        stall.Look(door.clock.NowMs());
    }
}

// Output held for one write (InOneWrite), kept out of Send like WaitForRoom.
[[gnu::noinline]] void Hold(Door& door, std::string_view bytes) { door.heldOutput.append(bytes); }

// Sends bytes to the caller. When the line stops taking them (a caller who stopped reading,
// an XOFF), the door waits for room in its one wait, with the sysop's keyboard beside it:
// the end key ends the call at once (the rest of the output is dropped and nothing more is
// sent to the stalled line), other keys are dropped meanwhile, and the line's stall limit
// without its unsent output shrinking counts as the caller gone. Once the end key has been
// used, its own closing lines do not wait for a stalled line at all.
void Send(Door& door, std::string_view bytes) {
    if (door.outputHolds > 0) return Hold(door, bytes);
    if (door.line.WriteNow(bytes) == SerialPort::WriteState::Stalled) WaitForRoom(door);
}

}  // namespace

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
            Send(door, bytes);
        } else {
            Send(door, owed.append(bytes));
        }
    });
}

void SerialWriteBuilt(Door& door, std::string_view bytes) {
    Guard(door, [&] { Send(door, bytes); });
}

void SendBuiltInGuard(Door& door, std::string_view bytes) { Send(door, bytes); }

void SendHeldOutput(Door& door) {
    Guard(door, [&] {
        // Taken out first (the send may wait, and nothing it does may find the bytes again);
        // the buffer is handed back for the next hold.
        std::string held;
        held.swap(door.heldOutput);
        Send(door, held);
        held.clear();
        if (door.heldOutput.empty()) door.heldOutput.swap(held);
    });
}

}  // namespace hw
