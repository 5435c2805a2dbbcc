// stop_signal_handlers — the kit's handlers for the stop signals installed for one test,
// with the flag cleared before and after, and the process's own put back afterwards.
#pragma once

#include <signal.h>

#include "kit/core/signals.h"

namespace hw::test {

struct StopSignalHandlers {
    static constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGINT};
    struct sigaction saved[3] {};
    StopSignalHandlers() {
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], nullptr, &saved[i]);
        InstallSignalHandlers();
        ResetHangupSignal();
    }
    ~StopSignalHandlers() {
        ResetHangupSignal();
        for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &saved[i], nullptr);
    }
    StopSignalHandlers(const StopSignalHandlers&) = delete;
    StopSignalHandlers& operator=(const StopSignalHandlers&) = delete;
};

}  // namespace hw::test
