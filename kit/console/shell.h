// shell — the sysop's command shell, run while the caller waits on an open, unread line.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Tells the caller, hands the sysop's terminal to $SHELL (else /bin/sh) until it exits,
/// then greets the caller, pauses and restores the screens, the cursor and the answer.
void SysopShell(Door& door);

}  // namespace hw
