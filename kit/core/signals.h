// signals — the process's one global: the flag set by SIGHUP and SIGTERM (the BBS ending
// the call), plus a descriptor that becomes readable when it is set, so a wait in poll()
// wakes at once. The line reports the flag as carrier loss so the door still writes its
// drop file back; SIGPIPE is caught and dropped so a closed line never kills the process.
#pragma once

#include <csignal>

namespace hw {

/// Installs the handlers (without SA_RESTART, so a blocked wait returns at once). Handlers,
/// unlike ignored signals, go back to the default in child programs the door runs.
void InstallSignalHandlers();
/// True once SIGHUP or SIGTERM has arrived.
bool HangupSignalled();
/// Readable once SIGHUP or SIGTERM has arrived; -1 before InstallSignalHandlers.
int HangupWakeFd();
/// Clears the flag and empties the wake descriptor (tests).
void ResetHangupSignal();

}  // namespace hw
