// served_child — a menu entry run for a caller of the door server, as a host runs a door:
// DOOR32.SYS, DOOR.SYS and BBSDEV.DRP written for the child into a private directory of
// the node (0700, in the run directory), the caller's socket handed to it above descriptor
// 2, and afterwards the minutes the child wrote back into DOOR.SYS taken where they are
// fewer. The directory is removed after the entry however it ends.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/door.h"

namespace lhall {

/// The three files' texts for a child on descriptor fd, in directory dir.
std::string Door32SysForChild(const hw::Door& door, int fd);
std::string BbsdevDrpForChild(const hw::Door& door, int fd, int64_t nowUnixSeconds);

/// Runs command for the served caller: the files written into runDir/node<N>.door, the
/// child's LHALL_DOOR_ARGS the DOOR32.SYS path and BBSDEV_DRP the BBSDEV.DRP path. A fault
/// writing them is RuntimeError at location, as a child that cannot start is.
void RunServedEntry(hw::Door& door, const std::string& runDir, const std::string& command,
                    int16_t location);

/// Takes the child's minutes: where DOOR.SYS line 19 holds fewer minutes than the record
/// has left, the record is brought down to them. A missing or unreadable file changes nothing.
void TakeChildMinutes(hw::Door& door, const std::string& doorSysPath);

}  // namespace lhall
