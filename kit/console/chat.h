// chat — the sysop's chat with the caller, and RepaintScreen, which puts a saved local
// screen back on both sides after a chat or a shell, with the caller's view they both save
// and give back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/door.h"

namespace hw {

/// Runs a chat inside the current wait pass until the sysop presses ESC; gives the chat
/// minutes back to the caller, then restores the screens, the cursor and the answer.
void SysopChat(Door& door);

/// Clears both screens and rewrites rows 1-23 of a saved screen (2000 cells, char in the
/// low byte, attribute in the high byte) in their colours and blink.
void RepaintScreen(Door& door, const std::vector<uint16_t>& saved);

/// What a chat or a shell takes from the caller and gives back: the local screen, the
/// cursor and the answer being typed. Each keeps its own copy, so a shell opened from a
/// chat does not overwrite the screen the chat must put back.
struct CallerView {
    std::vector<uint16_t> screen;
    int16_t row{1}, col{1};
    std::string answer;
};
/// Both are called inside the chat's or shell's own Guard.
CallerView SaveCallerView(Door& door);
/// Repaints the saved screen on both sides and puts the cursor and the answer back.
void RestoreCallerView(Door& door, const CallerView& view);

}  // namespace hw
