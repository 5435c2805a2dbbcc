// caller_line — which line the caller is really on when the drop file cannot say it
// (DOOR32.SYS: hosts disagree on its comm type and handle), decided once at process start
// from what the process holds. Looks at descriptors and files; opens no line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/command_line.h"
#include "kit/serial/port_naming.h"

namespace hw {

/// True when fd is above 2, open, and a connected socket or a terminal: a line the BBS
/// handed the door. Asked at process start, before the kit opens anything, so that every
/// open descriptor is one the process inherited.
bool InheritedCallerDescriptor(int fd);

/// Where a DOOR32.SYS door's caller is: HNGWRK_COM1 when set (DOOR32.SYS carries no port,
/// so its line is port 1); else the handle when it is an inherited caller descriptor; else
/// standard input/output, whatever the comm type.
struct CallerLineChoice {
    LineAddress address;
    std::string why;  ///< one line for the sysop: which rule chose it
};
CallerLineChoice ChooseDoor32Line(int32_t handle, const EnvLookup& env);

/// What the process wiring needs before the door starts: the line chosen for port 1 when
/// the drop file is DOOR32.SYS (nullopt otherwise, or when HNGWRK_COM1 names it), and
/// whether the caller is on standard input/output, so the sysop's console stays headless.
struct LinePlan {
    std::optional<LineAddress> portOne;
    bool callerOnStandardIo{false};
};

/// Reads the command line, line 1 of the configuration file and, for DOOR32.SYS, its first
/// two lines. Raises no error: a file that cannot be read is left for start-up to report.
LinePlan PlanCallerLine(const std::vector<std::string>& args, const EnvLookup& env);

}  // namespace hw
