// audit_session_test — faults found in the menu program's handling of the door session,
// each as the case that showed it. A case that fails before its fault is mended is added
// disabled (DISABLED_ prefix), so the suite stays green, and enabled with the mend.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "app/child_program.h"
#include "kit/core/signals.h"
#include "tests/support/door_rig.h"
#include "tests/support/stop_signal_handlers.h"

namespace lhall {
namespace {

using hw::test::StopSignalHandlers;

// The BBS ends the call while a menu entry runs a command line whose shell has started a
// program of its own: the hang-up must reach that program too, or it lives on after the
// door has ended, still holding the sysop's terminal (or, with /FD, the caller's line).
TEST(AuditSession, HangupWhileAChildRunsReachesTheProgramsItStarted) {
    StopSignalHandlers handlers;
    hw::test::SessionDoor s;
    const std::string fifo = s.dir.File("started");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // The helper learns the program's pid through the FIFO, then the hang-up arrives on the
    // thread that waits for the child, as the BBS's signal would.
    const pthread_t waiter = ::pthread_self();
    int grandchild = -1;
    int grandchildExit = -1;  // pidfd: readable once the program has ended
    std::thread bbs([&] {
        int fd = ::open(fifo.c_str(), O_RDONLY);
        char buf[32] = {};
        ssize_t n = fd >= 0 ? ::read(fd, buf, sizeof buf - 1) : -1;
        if (fd >= 0) ::close(fd);
        if (n > 0) {
            grandchild = std::stoi(buf);
            grandchildExit = static_cast<int>(::syscall(SYS_pidfd_open, grandchild, 0));
        }
        ::pthread_kill(waiter, SIGHUP);
    });
    bool returned = false;
    s.Run([&] {
        RunChildProgram(s.door, "sleep 30 & echo $! > '" + fifo + "'; wait", 10);
        returned = true;
    });
    bbs.join();
    EXPECT_FALSE(returned) << "the door ends on the hang-up instead of going back to its menu";
    ASSERT_GT(grandchild, 0);
    ASSERT_GE(grandchildExit, 0);

    pollfd ended{grandchildExit, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 3000), 1) << "the program the entry started outlives the hang-up";
    if (ended.revents == 0) ::kill(grandchild, SIGKILL);
    ::close(grandchildExit);
}

}  // namespace
}  // namespace lhall
