// page_sysop — the caller asks for the sysop: a bell and a notice for whoever watches the
// local screen (the sysop's terminal, every attached console, the log of a headless door),
// then a wait in InputLine for the sysop to start a chat.
#pragma once

#include <cstdint>

#include "kit/core/door.h"

namespace hw {

/// PageSysop's settings by name: PageSysop(door, {.seconds = 60}).
struct PageSysopOptions {
    int32_t seconds = 30;  ///< how long the sysop has to start a chat (F10)
    int16_t fg = 14;       ///< the colour of the lines the caller is told
};

/// Tells the caller "Paging the sysop...", rings the local bell and sends the sysop the
/// notice "Node N: <caller> is paging you; F10 starts a chat." (the bell and notice again
/// every 10 s; the notice also stands on the local screen's bottom row, over the status
/// line, while the page lasts), then waits up to seconds. True when the sysop started a chat meanwhile (it has ended by
/// the time this returns); false after "The sysop is not answering right now." The caller's
/// keys during the wait are dropped.
bool PageSysop(Door& door, const PageSysopOptions& options = {});

}  // namespace hw
