// chat — the sysop's chat with the caller, and RepaintScreen, which puts a saved local
// screen back on both sides after a chat or a shell.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/core/door.h"

namespace hw {

/// Runs a chat inside the current wait pass until the sysop presses ESC; gives the chat
/// minutes back to the caller, then restores the screens, the cursor and the answer.
void SysopChat(Door& door);

/// Clears both screens and rewrites rows 1-23 of a saved screen (2000 cells, char in the
/// low byte, attribute in the high byte) in their colours and blink.
void RepaintScreen(Door& door, const std::vector<uint16_t>& saved);

}  // namespace hw
