// last_message — see the header.
#include "kit/core/session/last_message.h"

#include <algorithm>

#include "kit/core/signals.h"
#include "kit/core/wait.h"

namespace hw {
namespace {

// The stall's bound: as long as a write may go without the line taking a byte.
constexpr int64_t kDrainLimitMs = 30'000;
// How often the unsent count is looked at while it falls; a hang-up wakes the wait at once.
constexpr int64_t kDrainLookMs = 20;

bool CallerGone(Door& door) { return HangupSignalled() || door.line.CarrierLost(); }

}  // namespace

void HoldLastMessage(Door& door) {
    Guard(door, [&] {
        if (door.rec.localMode == 1 || !door.line.IsOpen()) return;
        const int64_t drainEnd = door.clock.NowMs() + kDrainLimitMs;
        while (door.line.UnsentBytes() > 0) {
            if (CallerGone(door) || door.clock.NowMs() >= drainEnd) return;
            Wait(door, WaitFor{.lineHangup = true, .stopSignal = true,
                               .deadlineMs = std::min(drainEnd, door.clock.NowMs() + kDrainLookMs)});
        }
        const int64_t end = door.clock.NowMs() + kLastMessageMs;
        while (door.clock.NowMs() < end) {
            if (CallerGone(door) || !door.console.ReadKey().empty()) return;
            const Woken woken = Wait(door, WaitFor{.line = true, .keys = true, .stopSignal = true,
                                                   .deadlineMs = end});
            if (woken.hangup) return;
            // Telnet negotiation alone is no key.
            if (woken.line && door.line.DataWaiting()) {
                door.line.ReadByte();
                return;
            }
        }
    });
}

}  // namespace hw
