// signals — handlers that only set the flag.
#include "kit/core/signals.h"

namespace hw {
namespace {
volatile sig_atomic_t gHangup = 0;
extern "C" void OnHangup(int) { gHangup = 1; }
}  // namespace

void InstallSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnHangup;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, nullptr);
}

bool HangupSignalled() { return gHangup != 0; }
void ResetHangupSignal() { gHangup = 0; }

}  // namespace hw
