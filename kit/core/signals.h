// signals — the process's one global: the flag set by SIGHUP, SIGTERM and an interrupt sent
// from outside (the BBS ending the call, or whoever stops the door), plus a descriptor that
// becomes readable when it is set, so a wait in poll() wakes at once. The line reports the
// flag as carrier loss so the door still writes its drop file back; with no line open the
// door ends at its next check. SIGPIPE is caught and dropped so a closed line never kills
// the process.
#pragma once

#include <csignal>

namespace hw {

/// Installs the handlers (without SA_RESTART, so a blocked wait returns at once). Handlers,
/// unlike ignored signals, go back to the default in child programs the door runs.
void InstallSignalHandlers();
namespace detail {
// The flag and the descriptor themselves, read inline: every look at the line asks.
extern volatile sig_atomic_t gHangup;
extern int gWakeFd;
}  // namespace detail

/// True once SIGHUP, SIGTERM or SIGINT has arrived.
inline bool HangupSignalled() { return detail::gHangup != 0; }
/// Readable once one of them has arrived; -1 before InstallSignalHandlers.
inline int HangupWakeFd() { return detail::gWakeFd; }
/// Clears the flag and empties the wake descriptor (tests).
void ResetHangupSignal();

}  // namespace hw
