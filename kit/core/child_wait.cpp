// child_wait — the keeper and the child's preparation, the one wait with a pidfd beside the
// line and the stop signal, and the ending of a whole tree of processes (the door's on a
// hang-up, the keeper's when the door is killed).
#include "kit/core/child_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "kit/core/proc_files.h"
#include "kit/core/signals.h"
#include "kit/core/wait.h"

namespace hw {
namespace {

// Without a pidfd (an old kernel) the wait looks for the child's end this often.
constexpr int64_t kPollStepMs = 20;

// The live processes below this one: its children, theirs, and so on, from /proc. A shell
// with job control puts its jobs in groups of their own, so the tree, not a group, is the
// set to end.
std::vector<pid_t> Descendants() {
    std::vector<pid_t> found;
    std::vector<pid_t> todo{::getpid()};
    while (!todo.empty()) {
        const pid_t parent = todo.back();
        todo.pop_back();
        const std::string tasks = "/proc/" + std::to_string(parent) + "/task/";
        for (const int task : NumberedEntries(tasks)) {
            for (const int pid : NumbersIn(ReadProcFile(tasks + std::to_string(task) + "/children"))) {
                found.push_back(pid);
                todo.push_back(pid);
            }
        }
    }
    return found;
}

// Reaps this process's own children that have ended, except child (the caller reaps that
// one for its status); returns whether any other live process is left below this one.
bool ReapOthers(pid_t child) {
    bool live = false;
    for (const pid_t pid : Descendants()) {
        if (pid == child) continue;
        if (::waitpid(pid, nullptr, WNOHANG) == pid) continue;  // one of ours, just ended
        // A zombie below another descendant is that one's to reap; it runs no more. The
        // state is the first word after the command's closing parenthesis.
        const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
        const std::vector<std::string_view> fields = StatFieldsAfterName(stat);
        const char state = fields.empty() ? '\0' : fields[0][0];
        if (state != '\0' && state != 'Z' && state != 'X') live = true;
    }
    return live;
}

// Sends sig to every descendant and to every process group one of them leads or belongs
// to (except the door's own); a stopped process is woken to take it.
void SignalDescendants(int sig) {
    const pid_t ownGroup = ::getpgrp();
    for (const pid_t pid : Descendants()) {
        ::kill(pid, sig);
        if (const pid_t group = ::getpgid(pid); group > 0 && group != ownGroup) ::kill(-group, sig);
        if (sig != SIGKILL) ::kill(pid, SIGCONT);
    }
}

// Whether child has ended; its status is kept when it has.
bool Reaped(pid_t child, int& status) {
    pid_t r;
    do r = ::waitpid(child, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    return r == child || (r < 0 && errno == ECHILD);
}

// The ending of every process below this one: SIGHUP (with SIGCONT), SIGTERM
// kChildTermAfterMs later, SIGKILL from kChildKillAfterMs on, sent again at every step (a
// process forked meanwhile would escape).
class TreeEnding {
public:
    // Sends what is due since ms after the ending began; returns when (ms after the
    // beginning) the next step is due.
    int64_t Step(int64_t since) {
        static constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGKILL};
        const int due = since >= kChildKillAfterMs ? 3 : since >= kChildTermAfterMs ? 2 : 1;
        if (sent_ == 3) SignalDescendants(SIGKILL);
        while (sent_ < due) SignalDescendants(kSignals[sent_++]);
        return sent_ == 1 ? kChildTermAfterMs : sent_ == 2 ? kChildKillAfterMs : since + kPollStepMs;
    }

private:
    int sent_{0};  // how many of SIGHUP, SIGTERM, SIGKILL have gone out
};

// In the program's process, between fork and exec (async-signal-safe only): the signals
// the door catches or ignores and the keeper blocks back to their defaults, and
// deathSignal sent should the parent die without ending it. Exits at once when the parent
// is already gone.
void PrepareChildProgram(int deathSignal, pid_t parent) {
    // Handlers go back to the default by themselves at exec; ignored signals do not.
    for (const int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM, SIGTTOU}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_PDEATHSIG, deathSignal);
    // The parent may have died before the line above: the signal would never come.
    if (::getppid() != parent) ::_exit(129);
}

// ---- the keeper ----
// It runs no program of its own after the fork: the door has one thread, so the ordinary
// library is safe to use. It never returns; every way out is _exit or a signal.

// Sent to the keeper by the kernel when the door dies; acted on only when the door is gone
// indeed, so the same signal sent by anyone else does nothing.
constexpr int kDoorDiedSignal = SIGUSR1;

int64_t MonotonicMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

// Waits up to ms (forever when negative) for one of signals (all blocked) to arrive.
void AwaitSignal(const sigset_t& signals, int64_t ms) {
    if (ms < 0) {
        ::sigwaitinfo(&signals, nullptr);
        return;
    }
    const timespec t{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000};
    ::sigtimedwait(&signals, nullptr, &t);
}

// Closes what exec would close: the door's own descriptors (its line, its wake pipe) are
// none of the keeper's, and the program gets exactly what it would have got from the door.
void CloseOnExecDescriptors() {
    // Listed first, closed after: the listing's own descriptor is gone by then.
    for (const int fd : NumberedEntries("/proc/self/fd")) {
        const int flags = fd > 2 ? ::fcntl(fd, F_GETFD) : -1;
        if (flags >= 0 && (flags & FD_CLOEXEC) != 0) ::close(fd);
    }
}

// Ends with the program's own wait status: the same exit code, or the same signal (with
// no core file: the program has written its own, if any).
[[noreturn]] void ExitAs(int status) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        ::signal(sig, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(sig);
        ::_exit(128 + sig);
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128);
}

// Reaps every ended child; returns whether any child is left. The keeper is its tree's
// subreaper, so whatever is still below it comes to it as a child in the end: no child at
// all is the one sure sign that nothing is left (the /proc listing of children can miss one
// that was handed over a moment ago, which would then outlive the keeper).
bool ChildrenLeft() {
    for (;;) {
        const pid_t ended = ::waitpid(-1, nullptr, WNOHANG);
        if (ended > 0) continue;
        return !(ended < 0 && errno == ECHILD);
    }
}

// Every process below the keeper ends as on a hang-up; returns once none is left (or the
// wait has given up on one that cannot be ended).
void EndTree() {
    sigset_t childEnded;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    const auto anythingLeft = [] { return ReapOthers(-1) || ChildrenLeft(); };
    if (!anythingLeft()) return;
    const int64_t start = MonotonicMs();
    TreeEnding ending;
    for (;;) {
        const int64_t since = MonotonicMs() - start;
        const int64_t next = std::min(ending.Step(since), kChildGiveUpAfterMs);
        if (!anythingLeft() || since >= kChildGiveUpAfterMs) return;
        AwaitSignal(childEnded, next - since);
    }
}

// The door is gone: the tree ends, then the keeper.
[[noreturn]] void EndTreeAndExit() {
    EndTree();
    ::_exit(129);
}

// The keeper's life: starts the program, then waits for it to end (and ends with its
// status) or for the door to die (and ends the tree). Every signal stays blocked, so the
// keyboard's and the terminal's job signals, and the door's own SIGHUP and SIGTERM on a
// hang-up, neither end the keeper nor run the door's handlers in it; SIGKILL still does.
[[noreturn]] void Keep(pid_t door, int deathSignal, const std::function<void()>& exec) {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    ::signal(SIGCHLD, SIG_DFL);  // its children's ends must be waitable
    ::prctl(PR_SET_PDEATHSIG, kDoorDiedSignal);
    if (::getppid() != door) ::_exit(129);  // the door died before the line above
    // Whatever is orphaned below (the programs a shell forks, a shell's jobs) comes here,
    // so the keeper still finds it when the door dies.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    CloseOnExecDescriptors();
    const pid_t keeper = ::getpid();
    const pid_t program = ::fork();
    if (program < 0) ::_exit(127);
    if (program == 0) {
        PrepareChildProgram(deathSignal, keeper);
        exec();
        ::_exit(127);
    }
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    sigaddset(&waited, kDoorDiedSignal);
    for (;;) {
        int status = 0;
        for (pid_t ended; (ended = ::waitpid(-1, &status, WNOHANG)) > 0;) {
            if (ended != program) continue;
            // What the program left running (a job sent to the background, a daemon it
            // forked) ends with it: nothing of a call outlives it.
            EndTree();
            ExitAs(status);
        }
        if (::getppid() != door) EndTreeAndExit();
        AwaitSignal(waited, -1);
    }
}

}  // namespace

pid_t StartKeptChild(bool ownGroup, int deathSignal, const std::function<void()>& exec) {
    const pid_t door = ::getpid();
    const pid_t keeper = ::fork();
    if (keeper != 0) return keeper;
    if (ownGroup) ::setpgid(0, 0);
    Keep(door, deathSignal, exec);
}

ChildEnd WaitForChild(Door& door, pid_t child) {
    ChildEnd end;
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    bool childDone = false, lineGone = false;
    int64_t hangupAt = -1;
    TreeEnding ending;
    for (;;) {
        if (!childDone) childDone = Reaped(child, end.status);
        if (hangupAt < 0 && (lineGone || HangupSignalled())) {
            hangupAt = door.clock.NowMs();
            end.hungUp = true;
            // A process orphaned from here on (its parent ended first) comes to the door,
            // so the door still finds it and ends it.
            ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        }
        int64_t deadline = -1;
        if (hangupAt >= 0) {
            const int64_t since = door.clock.NowMs() - hangupAt;
            deadline = hangupAt + ending.Step(since);
            const bool othersLive = ReapOthers(child);
            if (childDone && !othersLive) break;
            if (since >= kChildGiveUpAfterMs) break;
        } else if (childDone) {
            break;
        }
        if (exited < 0 || childDone) {
            const int64_t step = door.clock.NowMs() + kPollStepMs;
            if (deadline < 0 || step < deadline) deadline = step;
        }
        pollfd p{exited, POLLIN, 0};
        const bool watchChild = exited >= 0 && !childDone;
        const Woken woken =
            Wait(door, WaitFor{.lineHangup = !lineGone,
                               .stopSignal = hangupAt < 0,
                               .deadlineMs = deadline,
                               .extra = watchChild ? std::span<pollfd>(&p, 1) : std::span<pollfd>()});
        if (woken.lineHangup) lineGone = true;
    }
    if (exited >= 0) ::close(exited);
    return end;
}

void ActOnChildHangup(Door& door) {
    // The line reports a stop signal as carrier loss too, so the write-back follows either.
    (void)door.line.CarrierLost();
    CheckCarrierNotice(door);
}

}  // namespace hw
