// signals — handlers that only set the flag and poke the wake descriptor; nothing else here
// runs in signal context.
#include "kit/core/signals.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace hw {

namespace detail {
volatile sig_atomic_t gHangup = 0;
int gWakeFd = -1;
}  // namespace detail

namespace {
using detail::gHangup;
using detail::gWakeFd;

extern "C" void OnHangup(int) {
    int saved = errno;
    gHangup = 1;
    if (gWakeFd >= 0) {
        uint64_t one = 1;
        (void)!::write(gWakeFd, &one, sizeof one);
    }
    errno = saved;
}

// A write to a line whose reader is gone fails with EPIPE instead of killing the door.
extern "C" void OnBrokenPipe(int) {}
}  // namespace

void InstallSignalHandlers() {
    if (gWakeFd < 0) gWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    struct sigaction sa {};
    sa.sa_handler = OnHangup;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // An interrupt is a request to stop, as SIGTERM is: the door ends with its drop file
    // written back instead of dying with the caller's time unrecorded. (The sysop's console
    // and the caller's line are raw, so their keys never send it.)
    sigaction(SIGINT, &sa, nullptr);
    struct sigaction pipe {};
    pipe.sa_handler = OnBrokenPipe;
    sigemptyset(&pipe.sa_mask);
    pipe.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &pipe, nullptr);
}

void ResetHangupSignal() {
    gHangup = 0;
    if (gWakeFd >= 0) {
        uint64_t count = 0;
        (void)!::read(gWakeFd, &count, sizeof count);
    }
}

}  // namespace hw
