// child_program — runs a menu entry's command line through /bin/sh -c and waits for it.
// The child inherits the door's standard input, output and error and its environment
// unchanged; the sysop's terminal is handed to it in its normal mode and repainted after.
// Never touches the caller's line: it stays open, as the BBS set it, for the child.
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
