// caller_line — which line the caller is really on when the drop file cannot say it
// (DOOR32.SYS: hosts disagree on its comm type and handle; BBSDEV.DRP's descriptor is held
// to the same rule), decided once at process start from what the process holds. Looks at
// descriptors only; opens nothing.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/environment.h"
#include "kit/serial/port_naming.h"

namespace hw {

/// True when fd is above 2, open, and a connected socket or a terminal: a line the BBS
/// handed the door. Asked at process start, before the kit opens anything, so that every
/// open descriptor is one the process inherited.
bool InheritedCallerDescriptor(int fd);

/// Where a DOOR32.SYS (or BBSDEV.DRP) door's caller is: HNGWRK_COM1 when set (neither file
/// carries a port, so the line is port 1); else the handle when it is an inherited caller
/// descriptor; else standard input/output, whatever the comm type.
struct CallerLineChoice {
    LineAddress address;
    std::string why;  ///< one line for the sysop: which rule chose it
};
CallerLineChoice ChooseDoor32Line(int32_t handle, const EnvLookup& env);

}  // namespace hw
