// terminal_renderer — draws the TextScreen model on the sysop's terminal with its own
// known-safe sequences: CUP, SGR in the 16 PC colours, cursor visibility, CP437 glyphs as
// UTF-8. Pure: two screens in, bytes out; it never writes a descriptor.
#pragma once

#include <string>

#include "kit/console/text_screen.h"

namespace hw {

/// The bytes that turn a terminal showing `last` into one showing `now`: only the cells
/// that changed, then the cursor's position and visibility. Empty when nothing changed.
/// The attributes are set in full before the first cell, so the terminal's own state
/// before the call does not matter; the cursor is hidden while cells are drawn.
std::string RenderDiff(const TextScreen& last, const TextScreen& now);

/// Repaints the whole 80x25 screen from the top left (after clearing the terminal, which
/// may be larger than the model): used on start, after a child program and on request.
std::string RenderFull(const TextScreen& now);

/// The SGR sequence for a PC attribute byte: ESC[0;fg;bg[;5]m with ANSI colours (PC 1 blue
/// is ANSI 34, PC 4 red is ANSI 31) and the bright foregrounds as 90-97.
std::string SgrForAttr(uint8_t attr);

}  // namespace hw
