// line_plan — what a door process must know of the caller's line before it builds its
// console: read from the command line, the configuration file and a DOOR32.SYS's first two
// lines at process start. Opens no line and reports no error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/core/environment.h"
#include "kit/serial/port_naming.h"

namespace hw {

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
