// status_lines — the sysop's rows 24 and 25 of the local screen: status or key help.
// Draws on the local console only (cells put directly, so no caller or drop-file text is
// ever taken as a terminal command); never writes to the caller's line.
#pragma once

#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Time refresh always; draws the status lines when the local display is on.
void UpdateStatusLine(Door& door);

/// A line for the sysop on the local screen's bottom row, where the status line is, yellow on
/// blue and cut at column 80: the caller's part of the screen stays as the caller sees it. It
/// stands until the status lines are next drawn over it (at the latest, their 30-second
/// refresh); Door::statusNotice keeps one there across redraws for a while.
void ShowSysopNotice(Door& door, std::string_view notice);
/// Shows the sysop key help on rows 24-25, or puts the status lines back.
void ToggleHelpLine(Door& door);

}  // namespace hw
