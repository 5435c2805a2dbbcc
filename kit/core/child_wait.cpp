// child_wait — the child's preparation, the one wait with a pidfd beside the line and the
// stop signal, and the ending of the door's whole tree of processes on a hang-up.
#include "kit/core/child_wait.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
        std::error_code ec;
        const std::filesystem::path tasks = "/proc/" + std::to_string(parent) + "/task";
        for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
            std::ifstream children(task.path() / "children");
            pid_t pid = 0;
            while (children >> pid) {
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
        // A zombie below another descendant is that one's to reap; it runs no more.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string skipped, state;
        std::getline(stat, skipped, ')');
        stat >> state;
        if (!state.empty() && state != "Z" && state != "X") live = true;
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

}  // namespace

void PrepareChildProgram(int deathSignal, pid_t door) {
    // Handlers go back to the default by themselves at exec; ignored signals do not.
    for (const int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM, SIGTTOU}) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_PDEATHSIG, deathSignal);
    // The door may have died before the line above: the signal would never come.
    if (::getppid() != door) ::_exit(129);
}

ChildEnd WaitForChild(Door& door, pid_t child) {
    ChildEnd end;
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    bool childDone = false, lineGone = false;
    int64_t hangupAt = -1;
    int sent = 0;  // how many of SIGHUP, SIGTERM, SIGKILL have gone out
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
            const int due = since >= kChildKillAfterMs ? 3 : since >= kChildTermAfterMs ? 2 : 1;
            static constexpr int kSignals[] = {SIGHUP, SIGTERM, SIGKILL};
            // SIGKILL goes out again at every pass: a process forked meanwhile would escape.
            if (sent == 3) SignalDescendants(SIGKILL);
            while (sent < due) SignalDescendants(kSignals[sent++]);
            const bool othersLive = ReapOthers(child);
            if (childDone && !othersLive) break;
            if (since >= kChildGiveUpAfterMs) break;
            if (sent == 1) deadline = hangupAt + kChildTermAfterMs;
            if (sent == 2) deadline = hangupAt + kChildKillAfterMs;
        } else if (childDone) {
            break;
        }
        if (exited < 0 || childDone || sent == 3) {
            const int64_t step = door.clock.NowMs() + kPollStepMs;
            if (deadline < 0 || step < deadline) deadline = step;
        }
        pollfd p{exited, POLLIN, 0};
        const bool watchChild = exited >= 0 && !childDone;
        const Woken woken =
            Wait(door, WaitFor{.lineHangup = !lineGone,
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
