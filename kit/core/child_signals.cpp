// child_signals — see the header.
#include "kit/core/child_signals.h"

#include <termios.h>
#include <unistd.h>

namespace hw {

// Saves the old process-wide dispositions for the destructor to put back; a child forked meanwhile
// inherits the ignoring, even across exec, unless it resets both signals first.
KeyboardSignalsIgnored::KeyboardSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
}

KeyboardSignalsIgnored::~KeyboardSignalsIgnored() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
}

void SetTerminalForeground(int fd, pid_t group) {
    struct sigaction ignore {}, saved {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Called from a background group, tcsetpgrp raises SIGTTOU, which by default stops the
    // process; while ignored, the change goes through.
    sigaction(SIGTTOU, &ignore, &saved);
    ::tcsetpgrp(fd, group);
    sigaction(SIGTTOU, &saved, nullptr);
}

}  // namespace hw
