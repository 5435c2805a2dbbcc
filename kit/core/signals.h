// signals — the process's one global: the flag set by SIGHUP and SIGTERM (the BBS ending
// the call). The line reports it as carrier loss so the door still writes its drop file
// back; SIGPIPE is ignored so a closed line never kills the process.
#pragma once

#include <csignal>

namespace hw {

/// Installs the handlers (without SA_RESTART, so a blocked wait returns at once).
void InstallSignalHandlers();
/// True once SIGHUP or SIGTERM has arrived.
bool HangupSignalled();
/// Clears the flag (tests).
void ResetHangupSignal();

}  // namespace hw
