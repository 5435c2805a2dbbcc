// child_program — /bin/sh -c started behind a keeper and waited for, as system(3) does it, plus the
// hand-over of the sysop's terminal, the ending of the child on a hang-up, and the child's
// door arguments.
#include "app/child_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "kit/core/child_signals.h"
#include "kit/core/child_wait.h"
#include "kit/core/command_line.h"
#include "kit/core/errors.h"
#include "kit/core/numbers.h"
#include "kit/dropfiles/putsys.h"
#include "kit/serial/caller_screen.h"
#include "kit/serial/system_port.h"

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

// Starts /bin/sh -c command; 0, or the errno of the failure.
int Spawn(pid_t& pid, const std::string& command) {
    std::string sh = "sh", dashC = "-c", line = command;
    char* argv[] = {sh.data(), dashC.data(), line.data(), nullptr};
    // A process group of its own (the keeper's), so the terminal can be handed to every
    // program the line starts, as a shell hands it to a job. Killed outright, the door
    // takes the entry and all it started with it (the keeper ends them).
    pid = hw::StartKeptChild(true, SIGKILL, [&] { ::execve("/bin/sh", argv, environ); });
    if (pid < 0) return errno;
    // Set on both sides, so the group exists before the terminal is handed to it.
    ::setpgid(pid, pid);
    return 0;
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

std::string ChildDoorArguments(const std::vector<std::string>& words, std::string_view workDir,
                               int connectedFd) {
    // A "--line=" word goes last, so the path is the first word, as the rest below takes it.
    std::vector<std::string> args, lineWords;
    for (const std::string& w : words) {
        if (hw::Lower(w.substr(0, hw::kLineOptionPrefix.size())) != hw::kLineOptionPrefix)
            args.push_back(w);
        else if (connectedFd >= 0)
            lineWords.push_back(std::string(hw::kLineOptionPrefix) + "fd:" + std::to_string(connectedFd));
        else
            lineWords.push_back(w);
    }
    args.insert(args.end(), lineWords.begin(), lineWords.end());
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

namespace {

// Runs command with the sysop's terminal and the keyboard's signals handed over, and
// takes them back before returning.
hw::ChildEnd RunWithTerminal(hw::Door& door, const std::string& command, int16_t location) {
    ConsoleSuspended suspended(door.console);
    hw::KeyboardSignalsIgnored ignored;  // CTRL-C in a child ends the child, not the door
    pid_t pid = -1;
    if (int rc = Spawn(pid, command); rc != 0) throw hw::RuntimeError(hw::ErrorNumberFromErrno(rc), location);
    TerminalHandedOver handedOver(pid);
    return hw::WaitForChild(door, pid);
}

// The door's working directory; "" when the system cannot say (it has been removed).
std::string WorkingDirectory() {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > 1024 * 1024) return "";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

}  // namespace

int RunChildProgram(hw::Door& door, const std::string& command, int16_t location) {
    // A line the door connected to itself is handed on to the child as its descriptor.
    const auto* port = dynamic_cast<const hw::SystemSerialPort*>(&door.line);
    const int connected = port ? port->ConnectedSocket() : -1;
    return RunChildProgram(door, command,
                           ChildDoorArguments(door.args, WorkingDirectory(), connected), location);
}

int RunChildProgram(hw::Door& door, const std::string& command, const std::string& doorArgs,
                    int16_t location) {
    // Read by the child's own command line (e.g. "door/run.sh $LHALL_DOOR_ARGS"); the
    // variable is kept in the menu's environment, where every later child finds it too.
    ::setenv("LHALL_DOOR_ARGS", doorArgs.c_str(), 1);
    // The child draws on the caller's screen from the reset colour, and what it draws is
    // none of the kit's knowledge afterwards.
    hw::HandCallerScreenOver(door);
    const hw::ChildEnd end = RunWithTerminal(door, command, location);
    // A child door may have written the drop file back (a new file in its place): the menu's
    // values go last, into the file as the child left it.
    hw::TakeDropFileAsOwn(door);
    // A child door that writes the drop file back on the hang-up has done so by now.
    if (end.hungUp) hw::ActOnChildHangup(door);
    return end.status;
}

}  // namespace lhall
