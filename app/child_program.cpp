// child_program — posix_spawn of /bin/sh and the wait, as system(3) does it, plus the
// hand-over of the sysop's terminal and of a hang-up signal, and the child's door arguments.
#include "app/child_program.h"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "kit/core/child_signals.h"
#include "kit/core/command_line.h"
#include "kit/core/errors.h"
#include "kit/core/numbers.h"
#include "kit/core/signals.h"

extern char** environ;

namespace lhall {
namespace {

// Hands the sysop's terminal to the child and takes it back on every way out.
class ConsoleSuspended {
public:
    explicit ConsoleSuspended(hw::LocalConsole& console) : console_(console) { console_.Suspend(); }
    ~ConsoleSuspended() { console_.Resume(); }
    ConsoleSuspended(const ConsoleSuspended&) = delete;
    ConsoleSuspended& operator=(const ConsoleSuspended&) = delete;

private:
    hw::LocalConsole& console_;
};

// Makes group the foreground of the door's controlling terminal (standard input).
void SetForeground(pid_t group) { hw::SetTerminalForeground(STDIN_FILENO, group); }

// Hands the door's controlling terminal to the child's process group while it runs, when
// the door has the terminal in the foreground (the sysop's terminal, or a caller's pty the
// BBS made the door's terminal); gives it back on every way out.
class TerminalHandedOver {
public:
    explicit TerminalHandedOver(pid_t child) {
        if (::isatty(STDIN_FILENO) != 1 || ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return;
        handed_ = true;
        SetForeground(child);
        // A child that read the terminal before it was its own was stopped for that.
        ::kill(-child, SIGCONT);
    }
    ~TerminalHandedOver() {
        if (handed_) SetForeground(::getpgrp());
    }
    TerminalHandedOver(const TerminalHandedOver&) = delete;
    TerminalHandedOver& operator=(const TerminalHandedOver&) = delete;

private:
    bool handed_{false};
};

int Spawn(pid_t& pid, const std::string& command) {
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The door ignores SIGPIPE (and, meanwhile, the keyboard signals); an ignored signal
    // stays ignored across exec, so the child gets the defaults back explicitly.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    // A process group of its own, so that a hang-up reaches every program the command line
    // starts, and the terminal can be handed to all of them as a shell hands it to a job.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    std::string sh = "sh", dashC = "-c", line = command;
    char* argv[] = {sh.data(), dashC.data(), line.data(), nullptr};
    int rc = posix_spawn(&pid, "/bin/sh", nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return rc;
}

// What start-up reads from a command line; nullopt for a line it cannot read.
std::optional<hw::CommandLine> Read(const std::string& line) {
    try {
        return hw::ParseCommandLine(line, hw::ProcessEnv, 0);
    } catch (const hw::RuntimeError&) {
        return std::nullopt;
    }
}

}  // namespace

std::string ChildDoorArguments(const std::vector<std::string>& args, std::string_view workDir) {
    const std::string given = hw::JoinArguments(args);
    const std::optional<hw::CommandLine> cl = Read(given);
    if (!cl) return given;
    if (cl->local) return "LOCAL";
    if (cl->configPathAsGiven.empty() || cl->configPathAsGiven.front() == '/') return given;
    // The child's command line is a shell line with the variable unquoted: the directory
    // must survive word splitting and pattern expansion as it stands.
    if (workDir.empty() || workDir.find_first_of(" \t\n*?[") != std::string_view::npos) return given;
    std::string absolute(workDir);
    if (absolute.back() != '/') absolute += '/';
    absolute += cl->configPathAsGiven;
    const size_t start = given.find_first_not_of(' ');
    if (const size_t end = given.find(' ', start); end != std::string::npos) absolute += given.substr(end);
    // The process wiring picks a headless console on "/FD" anywhere in the line.
    const auto holdsFd = [](const std::string& line) {
        return hw::Upper(line).find("/FD") != std::string::npos;
    };
    const std::optional<hw::CommandLine> child = Read(absolute);
    const bool same = child && child->local == cl->local && child->fossil == cl->fossil &&
                      child->irq == cl->irq && holdsFd(absolute) == holdsFd(given);
    return same ? absolute : given;
}

int RunChildProgram(hw::Door& door, const std::string& command, int16_t location) {
    // Read by the child's own command line (e.g. "door/run.sh $LHALL_DOOR_ARGS"); the
    // variable is kept in the menu's environment, where every later child finds it too.
    std::error_code cwdError;
    const std::string workDir = std::filesystem::current_path(cwdError).string();
    ::setenv("LHALL_DOOR_ARGS", ChildDoorArguments(door.args, workDir).c_str(), 1);
    ConsoleSuspended suspended(door.console);
    hw::KeyboardSignalsIgnored ignored;  // CTRL-C in a child ends the child, not the door
    // The hang-up signals stay blocked except inside ppoll, so one that arrives at any
    // moment of the wait interrupts it instead of slipping in before a blocking call.
    sigset_t hangups, saved;
    sigemptyset(&hangups);
    sigaddset(&hangups, SIGHUP);
    sigaddset(&hangups, SIGTERM);
    sigprocmask(SIG_BLOCK, &hangups, &saved);
    pid_t pid = -1;
    if (int rc = Spawn(pid, command); rc != 0) {
        sigprocmask(SIG_SETMASK, &saved, nullptr);
        throw hw::RuntimeError(hw::ErrorNumberFromErrno(rc), location);
    }
    TerminalHandedOver handedOver(pid);
    int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool hangupPassedOn = false;
    int status = 0;
    for (;;) {
        // The BBS ending the call is passed on, once, to every process of the child's
        // group (a stopped one is woken to take it); the door goes on waiting for the child,
        // then notices the hang-up at its next prompt and writes its drop file back.
        if (!hangupPassedOn && hw::HangupSignalled()) {
            ::kill(-pid, SIGHUP);
            ::kill(-pid, SIGCONT);
            hangupPassedOn = true;
        }
        if (exited >= 0) {
            pollfd p{exited, POLLIN, 0};
            if (::ppoll(&p, 1, nullptr, &saved) < 0) continue;
        }
        pid_t r = ::waitpid(pid, &status, 0);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) break;
    }
    if (exited >= 0) ::close(exited);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    return status;
}

}  // namespace lhall
