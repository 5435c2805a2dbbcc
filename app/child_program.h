// child_program — runs a menu entry's command line through /bin/sh -c and waits for it.
// The child inherits the door's standard input, output and error, its working directory
// and its environment unchanged, so a child door finds the caller's line the way the menu
// did: on standard input and output when the BBS handed the line over that way (/FD), or
// through the same HNGWRK_COM<n> device otherwise; LHALL_DOOR_ARGS gives it the menu's own
// door arguments. The sysop's terminal is handed to it in its normal mode and repainted
// after. The caller's line stays open and is not touched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door.h"

namespace lhall {

/// Runs command in a process group of its own and returns its wait status once it has
/// ended. While it runs, the door's controlling terminal (when the door has it in the
/// foreground) belongs to the child's group, SIGINT and SIGQUIT from the keyboard reach only
/// the child's group. A hang-up (the stop signal, or the caller's line hanging up) ends
/// every process the entry started (SIGHUP, SIGTERM, SIGKILL; see WaitForChild), then the
/// door writes back and ends; a door killed outright takes the entry with it. RuntimeError
/// (mapped errno) at location when it cannot start.
int RunChildProgram(hw::Door& door, const std::string& command, int16_t location);

/// The same with the child's LHALL_DOOR_ARGS given (a door server's children get the drop
/// file it wrote for them).
int RunChildProgram(hw::Door& door, const std::string& command, const std::string& doorArgs,
                    int16_t location);

/// The door arguments a child door is handed in LHALL_DOOR_ARGS, from the menu's own words
/// and its working directory: "LOCAL" in local test mode; otherwise the words as the BBS
/// gave them, with a relative configuration path made absolute, so that a door that starts
/// in its own directory still finds the file. The path stays as given when the absolute
/// form would read differently: a blank or a shell pattern character in the directory, or
/// a switch ("LOCAL", "/FD", "%IRQ%", "*") the directory's name would add. A "--line=" word
/// becomes "--line=fd:<connectedFd>" when the menu made the connection itself (connectedFd
/// not -1): the child is handed the caller's connection, not a second one to the host.
std::string ChildDoorArguments(const std::vector<std::string>& args, std::string_view workDir,
                               int connectedFd = -1);

}  // namespace lhall
