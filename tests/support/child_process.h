// child_process — the one way the suite and the benchmarks start a program of their own (the
// real lhall, the floor program, a real client): fork and exec with a given environment,
// working directory and standard streams, in a session of its own unless told otherwise,
// every other descriptor closed but the one named to keep. Its end is watched through a
// pidfd, so waiting is a poll with a deadline, never a sleep; a program still running when
// its ChildProcess goes is ended by its own pid and reaped.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hw::test {

/// The variables of a program's environment, by name.
using Environment = std::map<std::string, std::string>;

/// This process's environment, less every variable whose name starts with prefix ("HNGWRK_":
/// none of the test runner's own settings reaches the door).
Environment EnvironmentWithout(std::string_view prefix);
/// Sets NAME=value in env from the one text "NAME=value" (a text without '=' is ignored).
void SetVariable(Environment& env, std::string_view nameIsValue);

/// How a program is started.
struct ProgramStart {
    std::vector<std::string> words;  ///< the program's path, then its arguments
    Environment env;                 ///< its whole environment
    std::string dir;                 ///< its working directory; empty: this process's
    /// The descriptors it gets as standard input, output and error; -1 is /dev/null.
    int in{-1}, out{-1}, err{-1};
    /// A session of its own (setsid), as a BBS or a login starts a door.
    bool newSession{true};
    /// With newSession: this descriptor (a pty slave) becomes its controlling terminal.
    int controllingTerminal{-1};
    /// One more descriptor it inherits, as number keepAs (3 or more).
    int keep{-1}, keepAs{-1};
    /// When 0 or more: the program runs on this processor only.
    int cpu{-1};
};

/// One started program.
class ChildProcess {
public:
    /// Starts it; throws std::runtime_error when it cannot be started (a program that is not
    /// there ends at once with 127, one whose directory is not there with 126).
    explicit ChildProcess(const ProgramStart& start);
    ~ChildProcess();  ///< SIGKILL by pid and reap, when it is still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    /// Readable once the program has ended (a pidfd), for a caller's own poll().
    int exitFd() const { return exitFd_; }
    /// When it was forked.
    std::chrono::steady_clock::time_point startedAt() const { return startedAt_; }

    /// Waits up to timeoutMs (-1: as long as it takes) for the end and reaps it: its exit
    /// code, 128 + n after signal n; nullopt when it still runs. usage, when given, gets what
    /// it used (once, at the reaping).
    std::optional<int> Wait(int timeoutMs, rusage* usage = nullptr);
    /// The exit code once reaped.
    std::optional<int> exitCode() const { return exitCode_; }
    /// Sends signal sig by pid, while it has not been reaped.
    void Signal(int sig);

private:
    pid_t pid_{-1};
    int exitFd_{-1};
    std::optional<int> exitCode_;
    std::chrono::steady_clock::time_point startedAt_;
};

}  // namespace hw::test
