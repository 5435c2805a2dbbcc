// input_line — the kit's one way of reading an answer, from the local keyboard and the
// caller's line at once; every wait of the door happens in its loop, which blocks in the
// clock's poll until a key, a byte or the next moment something is due.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Shows the prompt, then reads one answer into door.rec.inputText: the typed text on
/// ENTER (or at maxLen with autoEnter 1), "-1" after the time-out, ESC when the sysop ends
/// a chat line, "" once the carrier is lost with endOnCarrierLoss off. Runs the time watch,
/// status refresh, carrier test and sysop keys while it waits; may end the door. The answer
/// holds at most maxLen characters, or 32767 when maxLen is 0 or less or autoEnter is
/// neither 0 nor 1; at the bound autoEnter 1 completes it and any other value refuses
/// further characters (autoEnter 0 with a bell to the caller).
void InputLine(Door& door, int16_t maxLen, int32_t timeoutSecs, int16_t echoFg, int16_t echoBg,
               int16_t autoEnter, std::string_view prompt, int16_t promptFg, int16_t promptBg,
               int16_t promptRow, int16_t promptCol, int16_t echo);

/// Key text padded with two NULs, first two bytes as a little-endian number -> lastKeyCode.
void KeyCode(Door& door, std::string_view key);

}  // namespace hw
