// child_wait's keeper: the door waits for the keeper as it waited for the program itself, so
// the keeper must end as the program did and stand where the program would have stood.
#include "kit/core/child_wait.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

extern char** environ;

namespace hw {
namespace {

// Runs command with /bin/sh -c behind a keeper; sends sig to the keeper's group once the
// program is running (0: none) and returns the keeper's wait status.
int RunKept(bool ownGroup, const std::string& command, int sig = 0) {
    std::string sh = "sh", dashC = "-c", line = command;
    char* argv[] = {sh.data(), dashC.data(), line.data(), nullptr};
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t keeper = StartKeptChild(ownGroup, SIGKILL, [&] {
        ::dup2(ready[1], 3);  // the program says it runs by writing a byte here
        ::execve("/bin/sh", argv, environ);
    });
    ::close(ready[1]);
    if (keeper < 0) return -1;
    char byte;
    if (sig != 0 && ::read(ready[0], &byte, 1) == 1) ::kill(-keeper, sig);
    ::close(ready[0]);
    int status = 0;
    pid_t r;
    do r = ::waitpid(keeper, &status, 0);
    while (r < 0 && errno == EINTR);
    return r == keeper ? status : -1;
}

TEST(KeptChild, EndsAsItsProgramEnded) {
    struct Case {
        const char* command;
        int sentToGroup;
        bool signalled;
        int value;  // the exit code, or the signal
    };
    for (const Case& c : {Case{"exit 0", 0, false, 0}, Case{"exit 3", 0, false, 3},
                          Case{"kill -TERM $$", 0, true, SIGTERM}, Case{"ulimit -c 0; kill -SEGV $$", 0, true, SIGSEGV},
                          // the door's hang-up reaches the job's whole group: the program
                          // decides, the keeper only reports it
                          Case{"trap 'exit 7' HUP; echo >&3; sleep 10 & wait", SIGHUP, false, 7}}) {
        SCOPED_TRACE(c.command);
        const int status = RunKept(true, c.command, c.sentToGroup);
        ASSERT_NE(status, -1);
        EXPECT_EQ(WIFSIGNALED(status), c.signalled) << std::hex << status;
        EXPECT_EQ(c.signalled ? WTERMSIG(status) : WEXITSTATUS(status), c.value) << std::hex << status;
        EXPECT_FALSE(WCOREDUMP(status));
    }
}

TEST(KeptChild, TheProgramRunsInTheKeepersGroupOrTheDoors) {
    // Field 5 of the program's stat is its process group; its parent is the keeper.
    const std::string ownGroup = "set -- $(cat /proc/$$/stat); [ \"$5\" = \"$PPID\" ]";
    EXPECT_EQ(RunKept(true, ownGroup), 0);
    const std::string doorsGroup =
        "set -- $(cat /proc/$$/stat); [ \"$5\" = \"" + std::to_string(::getpgrp()) + "\" ]";
    EXPECT_EQ(RunKept(false, doorsGroup), 0);
}

}  // namespace
}  // namespace hw
