// detect_graphics — asks the caller's terminal whether it takes ANSI (and, when the door asks,
// RIP) and turns the matching flags on, and with HNGWRK_CHARSET=auto (and no encoding in the
// drop file) whether it takes UTF-8.
// It never turns a flag off.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/core/door.h"

namespace hw {

/// Local mode: ansiTerminal on at once. Otherwise the RIP probe when ripProbe is nonzero
/// (ripAnswer, ripTerminal 1 on "RIP" in any case), then up to two cursor-report probes two
/// seconds apart; the first "[" received sets ansiTerminal. When the charset is left to the
/// probe (CharsetLeftToProbe) the first probe also finds the charset (CallerCharsetFromReports) and the line takes it;
/// reports that have not come by the end of the waits are taken out of later input. Ends
/// with what the line knows of the terminal in the record (NoteCallerTerminal).
void DetectGraphics(Door& door);

/// The (row, column) of each whole cursor report (ESC [ row ; col R) in what came back.
std::vector<std::pair<int, int>> CursorReports(std::string_view answer);

/// The charset probe writes a report request, a two-byte UTF-8 character and a second
/// request: the cursor moved one column on a UTF-8 terminal, two on a CP437 one. True for
/// UTF-8; false for CP437, and when fewer than two reports came.
bool CallerCharsetIsUtf8(const std::vector<std::pair<int, int>>& reports);

}  // namespace hw
