// status_lines — the sysop's rows 24 and 25 of the local screen: status or key help.
// Draws on the local console only (cells put directly, so no caller or drop-file text is
// ever taken as a terminal command); never writes to the caller's line.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Time refresh always; draws the status lines when the local display is on.
void UpdateStatusLine(Door& door);
/// Shows the sysop key help on rows 24-25, or puts the status lines back.
void ToggleHelpLine(Door& door);

}  // namespace hw
