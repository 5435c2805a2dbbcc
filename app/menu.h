// menu — the Lanternhall door menu: start-up, the access test, the numbered door list, the
// chosen door run as a child, and the application's own error handler. Every way out ends
// inside the kit (EndDoor, the error trap); nothing here ends the process itself.
#pragma once

#include <cstddef>
#include <string>

#include "kit/core/door.h"

namespace lhall {

/// The whole program on a constructed door; never returns normally.
[[noreturn]] void RunMenu(hw::Door& door);

/// What the menu does differently for a caller of the door server.
struct ServedMenu {
    std::string runDir;          ///< where the node's private directory for children is made
    std::size_t entryAtOnce{0};  ///< xtrn=<n>: entry n runs at once and the call ends after it
};

/// The menu for a caller of the door server: the caller's name below the entries, each
/// entry run with drop files written for it (served_child).
[[noreturn]] void RunServedMenu(hw::Door& door, const ServedMenu& served);

/// The application's error handler: the message on the local screen only, the error left
/// unresolved for the error log, then EndDoor "N".
[[noreturn]] void ApplicationError(hw::Door& door, std::string_view currentFile,
                                   const hw::RuntimeError& error);

}  // namespace lhall
