// line_plan — what a door process must know of the caller's line before it builds its
// console: read from the command line (a "--line=" word, a drop file named there), the
// configuration file and the lines of DOOR32.SYS or BBSDEV.DRP that name the caller's
// descriptor, at process start. Opens no line and reports no error.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kit/core/environment.h"
#include "kit/serial/port_naming.h"

namespace hw {

/// What the process wiring needs before the door starts: the line chosen for port 1 when
/// the drop file is DOOR32.SYS or a BBSDEV.DRP caller on stdio or a socket (nullopt
/// otherwise, or when HNGWRK_COM1 names it), the line "--line=" names, and
/// whether the caller is on standard input/output, so the sysop's console stays headless.
struct LinePlan {
    std::optional<LineAddress> portOne;
    /// The line a "--line=" word names: the caller's line whatever port the drop file gives.
    std::optional<LineAddress> callerLine;
    bool callerOnStandardIo{false};
};

/// Reads the command line, line 1 of the configuration file (or the drop file named on the
/// command line) and, for DOOR32.SYS and BBSDEV.DRP, the lines naming the caller's line.
/// Raises no error: a file that cannot be read is left for start-up to report.
LinePlan PlanCallerLine(const std::vector<std::string>& args, const EnvLookup& env);

}  // namespace hw
