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

/// InputLine's settings by name, for new doors: InputLine(door, {.maxLen = 20,
/// .prompt = "Name? "}). The members keep the classic argument order, which designated
/// initializers must follow; a member left out is 0 or empty, except the colours, which
/// are bright white, and echo, which is on. The prompt is viewed, not copied: its text must
/// outlive the call (a temporary in the call itself does).
struct InputLineOptions {
    int16_t maxLen = 0;
    int32_t timeoutSecs = 0;
    int16_t echoFg = 15;
    int16_t echoBg = 0;
    int16_t autoEnter = 0;
    std::string_view prompt = "";
    int16_t promptFg = 15;
    int16_t promptBg = 0;
    int16_t promptRow = 0;
    int16_t promptCol = 0;
    int16_t echo = 1;
};

/// The classic InputLine with the settings by name; the same call in every respect.
void InputLine(Door& door, const InputLineOptions& options = {});

/// Key text padded with two NULs, first two bytes as a little-endian number -> lastKeyCode.
void KeyCode(Door& door, std::string_view key);

}  // namespace hw
