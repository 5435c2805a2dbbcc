// status_lines — the sysop's rows 24 and 25 of the local screen: status or key help.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Time refresh always; draws the status lines when the local display is on.
void UpdateStatusLine(Door& door);
void ToggleHelpLine(Door& door);

}  // namespace hw
