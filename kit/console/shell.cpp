// shell — SysopShell. The child runs on the sysop's terminal in its normal mode; the door
// waits for it with the keyboard's interrupt keys ignored (as system() does), reads nothing
// from the caller meanwhile and never closes the line. A hang-up or the host's stop signal
// ends the shell at once, and the door writes its drop file back and ends.
#include "kit/console/shell.h"

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit/console/chat.h"
#include "kit/core/child_signals.h"
#include "kit/core/child_wait.h"
#include "kit/core/hngwrk.h"
#include "kit/display/display.h"
#include "kit/display/pauses.h"

namespace hw {
namespace {

// The shell the sysop uses: $SHELL when set, else /bin/sh.
std::string ShellPath(const Door& door) {
    const std::string shell = door.env("SHELL");
    return !shell.empty() ? shell : "/bin/sh";
}

[[noreturn]] void ExecShell(const std::string& path) {
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    std::string message = "lhall: cannot run the shell " + path + ": " + std::strerror(errno) + "\n";
    (void)!write(STDERR_FILENO, message.data(), message.size());
    if (path != "/bin/sh") execl("/bin/sh", "/bin/sh", static_cast<char*>(nullptr));
    _exit(127);
}

// Runs the shell and waits for it to end; true when a hang-up ended it. When the shell
// leaves another process group in charge of the sysop's terminal, the door takes the
// terminal back for itself.
bool RunShell(Door& door, const std::string& path, int terminalFd) {
    const bool tty = terminalFd >= 0 && isatty(terminalFd) == 1;
    const pid_t foreground = tty ? tcgetpgrp(terminalFd) : -1;
    KeyboardSignalsIgnored ignore;  // the terminal's interrupt and quit keys are the shell's
    // The shell stays in the door's process group and makes its jobs' groups itself.
    // Killed outright, the door leaves none of them behind (the keeper ends them); should
    // the keeper go first, the shell gets a hang-up, what a shell expects when its
    // terminal's owner goes.
    const pid_t child = StartKeptChild(false, SIGHUP, [&] { ExecShell(path); });
    const bool hungUp = child > 0 && WaitForChild(door, child).hungUp;
    if (tty && foreground > 0 && tcgetpgrp(terminalFd) != foreground)
        SetTerminalForeground(terminalFd, foreground);
    return hungUp;
}

}  // namespace

void SysopShell(Door& door) {
    Guard(door, [&] {
        CallerRecord& rec = door.rec;
        LocalConsole& con = door.console;
        const CallerView view = SaveCallerView(door);

        NewLines(door, 1);
        DisplayText(door, "Sysop has exited to DOS ...", {.fg = 12, .newline = 1});
        NewLines(door, 1);
        con.SetWindow(1, 25);
        con.ClearWindow();
        con.Present();

        con.Suspend();
        const bool hungUp = RunShell(door, ShellPath(door), con.InputFd());
        con.Resume();
        // Nobody is left to greet: the door writes back and ends (or, kept running after
        // carrier loss, goes on locally with the greeting below).
        if (hungUp) ActOnChildHangup(door);

        con.ClearWindow();
        rec.lastKeyTime = SecondsOfDay(door);
        int16_t bg = 0;
        ClearScreen(door, bg);
        NewLines(door, 2);
        DisplayText(door, "I'm back. Thanks for waiting!", {.fg = 11, .newline = 1, .centre = 1});
        PressEnter(door);
        RestoreCallerView(door, view);
    });
}

}  // namespace hw
