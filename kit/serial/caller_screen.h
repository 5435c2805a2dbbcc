// caller_screen — compact output: what the kit knows of the caller's cursor and colour after
// output it built itself, so that a cursor position the cursor is already at and a colour
// already in effect are left out, and the caller's screen stays cell for cell what exact
// output gives. Output the kit did not build makes it forget; exact output never uses it.
#pragma once

#include <string>
#include <string_view>

#include "kit/core/control_codes.h"
#include "kit/core/door.h"

namespace hw {

/// HNGWRK_OUTPUT ("exact", "compact", "auto"; anything else is "auto") with the drop file's
/// connect speed: auto is compact only for a numeric speed from 1 to 9599, where a typist
/// outruns the exact bytes; LOCAL, 0, empty and 9600 up keep exact output.
bool CompactOutputWanted(std::string_view setting, std::string_view connectSpeed);

/// Reads the setting once at start-up, through the door's environment lookup.
void ChooseOutputMode(Door& door);

/// The cursor move to (row, col): ESC[row;colf, or "" when compact and the cursor is there.
/// Afterwards the cursor is known to be there.
std::string CursorTo(Door& door, int row, int col);

/// What makes the writer's colour sequence sgr take effect as exact output would have it:
/// "" when compact and it is in effect already, a reset first where exact output had one
/// that compact left out.
std::string ColourTo(Door& door, const std::string& sgr);

/// The closing reset of the writer's output, or "" when compact leaves it out; known tells
/// whether the output before it left the colour known (only its own colour sequences).
std::string CloseColour(Door& door, bool known);

/// A byte that draws one glyph in one cell: printable ASCII or a CP437 code above 127 (one
/// character on a UTF-8 caller's terminal too); controls and DEL are not.
inline bool OneCell(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x20 && b != 0x7f;
}

/// Text of one-cell glyphs moved the cursor len cells on; text that reaches column 80 or
/// holds anything else leaves it unknown.
void CursorAdvanced(Door& door, std::string_view plain, bool clean);

/// Line ends: column 1 of the next row while the row stays on the screen, else unknown.
void CursorLinesDown(Door& door, int rows, bool scrolled);

/// The reset compact output left out, when the next output must meet the colour exact
/// output has there (text in the colour in effect, line ends); "" when none is owed.
std::string SettleColour(Door& door);

/// Before output the kit did not build (a raw write, a file, a probe): the reset that compact
/// left out, so that output meets the colour exact output would give. Afterwards the kit
/// knows nothing of the caller's cursor or colour.
std::string BeforeForeignOutput(Door& door);

/// Before the line goes to a child program: the colour back to reset in compact output, and
/// nothing known afterwards.
void HandCallerScreenOver(Door& door);

}  // namespace hw
