// child_program — runs a menu entry's command line through /bin/sh -c and waits for it.
// The child inherits the door's standard input, output and error, its working directory
// and its environment unchanged, so a child door finds the caller's line the way the menu
// did: on standard input and output when the BBS handed the line over that way (/FD), or
// through the same HNGWRK_COM<n> device otherwise. The sysop's terminal is handed to it in
// its normal mode and repainted after. The caller's line stays open and is not touched.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/door.h"

namespace lhall {

/// Runs command and returns its wait status once it has ended. While it runs, SIGINT and
/// SIGQUIT from the sysop's keyboard reach only the child, and a hang-up signal that reaches
/// the door is passed on to it. RuntimeError (mapped errno) at location when it cannot start.
int RunChildProgram(hw::Door& door, const std::string& command, int16_t location);

}  // namespace lhall
