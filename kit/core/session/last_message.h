// last_message — a message the caller must see before the door ends (the access denial, say):
// the host clears the caller's screen as soon as the door is gone, so the door waits for the
// line to take the output, then a few seconds that a key from either side ends.
#pragma once

#include <cstdint>

#include "kit/core/door.h"

namespace hw {

/// How long the message stays before the door goes on to its end, unless a key ends it.
inline constexpr int64_t kLastMessageMs = 3'000;

/// Waits until the line has taken what was written (at most the stall's bound, 30 s), then
/// kLastMessageMs, which a caller's key or the sysop's key ends; a hang-up or the BBS's stop
/// signal ends either wait at once. Nothing in local mode, where no caller's screen is cleared.
void HoldLastMessage(Door& door);

}  // namespace hw
