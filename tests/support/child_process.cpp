// child_process — see the header.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace hw::test {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

Environment EnvironmentWithout(std::string_view prefix) {
    Environment env;
    for (char** e = environ; *e; ++e) {
        const std::string_view kv = *e;
        // An empty prefix has to be tested apart: every string starts with it, so without the test
        // the result would be empty instead of a full copy.
        if (!prefix.empty() && kv.starts_with(prefix)) continue;
        SetVariable(env, kv);
    }
    return env;
}

void SetVariable(Environment& env, std::string_view nameIsValue) {
    // The split is at the first '=', so "A=b=c" sets A to "b=c"; a name already in env gets the
    // new value.
    const size_t eq = nameIsValue.find('=');
    if (eq == std::string_view::npos) return;
    env[std::string(nameIsValue.substr(0, eq))] = std::string(nameIsValue.substr(eq + 1));
}

ChildProcess::ChildProcess(const ProgramStart& start) {
    if (start.words.empty()) throw std::runtime_error("no program to start");
    // Everything the child needs is made before the fork: from there to exec only
    // async-signal-safe calls.
    std::vector<std::string> words = start.words;
    std::vector<std::string> envWords;
    for (const auto& [name, value] : start.env) envWords.push_back(name + "=" + value);
    // These arrays point into the strings of words and envWords, so both vectors must be complete
    // before the first data() is taken and must outlive the execve.
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& w : envWords) envp.push_back(w.data());
    envp.push_back(nullptr);
    const std::string dir = start.dir;
    cpu_set_t one;
    CPU_ZERO(&one);
    if (start.cpu >= 0) CPU_SET(start.cpu, &one);
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devnull < 0) Fail("open /dev/null");
    const int in = start.in >= 0 ? start.in : devnull;
    const int out = start.out >= 0 ? start.out : devnull;
    const int err = start.err >= 0 ? start.err : devnull;

    startedAt_ = std::chrono::steady_clock::now();
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(devnull);
        Fail("fork");
    }
    if (pid_ == 0) {
        if (start.newSession) {
            ::setsid();
            // TIOCSCTTY works only for a session leader that has no terminal yet, hence after
            // setsid.
            if (start.controllingTerminal >= 0) ::ioctl(start.controllingTerminal, TIOCSCTTY, 0);
        }
        if (start.cpu >= 0) ::sched_setaffinity(0, sizeof one, &one);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // Closing goes around the kept number: keepAs 5 closes 3 to 4, then 6 upward. With keepAs
        // 3 the first range is 3 to 2, which the kernel refuses, closing nothing.
        if (start.keep >= 0 && start.keepAs >= 3) {
            ::dup2(start.keep, start.keepAs);
            ::close_range(3, static_cast<unsigned>(start.keepAs) - 1, 0);
            ::close_range(static_cast<unsigned>(start.keepAs) + 1, ~0U, 0);
        } else {
            ::close_range(3, ~0U, 0);
        }
        // The directory changes before the exec, so a relative program path is looked up from dir;
        // execve does not search PATH.
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(devnull);
    exitFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (exitFd_ < 0) {
        ::kill(pid_, SIGKILL);
        // The destructor does not run for a constructor that throws, so the child is ended and
        // reaped here.
        Wait(-1);
        Fail("pidfd_open");
    }
}

ChildProcess::~ChildProcess() {
    // Once exitCode_ is set the pid has been reaped and may belong to another process, so it must
    // not be signalled.
    if (!exitCode_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        Wait(-1);
    }
    if (exitFd_ >= 0) ::close(exitFd_);
}

std::optional<int> ChildProcess::Wait(int timeoutMs, rusage* usage) {
    if (exitCode_) return exitCode_;
    // A negative timeout skips the poll and blocks in wait4; otherwise wait4 runs only after the
    // pidfd reports the end.
    if (timeoutMs >= 0 && exitFd_ >= 0) {
        pollfd p{exitFd_, POLLIN, 0};
        int r;
        do r = ::poll(&p, 1, timeoutMs);
        while (r < 0 && errno == EINTR);
        if (r <= 0) return std::nullopt;
    }
    int status = 0;
    rusage used{};
    pid_t r;
    do r = ::wait4(pid_, &status, 0, &used);
    while (r < 0 && errno == EINTR);
    if (r != pid_) return std::nullopt;
    if (usage) *usage = used;
    // A program ended by SIGKILL (9) gives 137, the same as one that exits with 137 itself.
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return exitCode_;
}

void ChildProcess::Signal(int sig) {
    if (!exitCode_ && pid_ > 0) ::kill(pid_, sig);
}

}  // namespace hw::test
