// menu — the Lanternhall door menu: start-up, the access test, the numbered door list, the
// chosen door run as a child, and the application's own error handler. Every way out ends
// inside the kit (EndDoor, the error trap); nothing here ends the process itself.
#pragma once

#include "kit/core/door.h"

namespace lhall {

/// The whole program on a constructed door; never returns normally.
[[noreturn]] void RunMenu(hw::Door& door);

/// The application's error handler: the message on the local screen only, the error left
/// unresolved for the error log, then EndDoor "N".
[[noreturn]] void ApplicationError(hw::Door& door, std::string_view currentFile,
                                   const hw::RuntimeError& error);

}  // namespace lhall
