// child_signals — what the door does with its own signals while a child program has the
// terminal: the keyboard's interrupt keys ignored meanwhile (as system(3) does), and the
// terminal's foreground set without the door being stopped for it. Never starts or waits
// for a child itself.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace hw {

/// Ignores SIGINT and SIGQUIT in the door for the lifetime of the object, so that the
/// keyboard's interrupt ends the child and not the door; puts the old handling back after.
class KeyboardSignalsIgnored {
public:
    KeyboardSignalsIgnored();
    ~KeyboardSignalsIgnored();
    KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
    KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

private:
    struct sigaction savedInt_ {};
    struct sigaction savedQuit_ {};
};

/// Makes group the foreground of the terminal fd, from the foreground or the background
/// alike (SIGTTOU is ignored for the call).
void SetTerminalForeground(int fd, pid_t group);

}  // namespace hw
