// sysop_notice_test — where a headless door tells the sysop its own messages: standard
// error unless that is the caller's line, else the system log; one plain line per notice.
#include "kit/console/sysop_notice.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "kit/console/headless_console.h"

namespace hw {
namespace {

struct Ends {
    int pipeEnds[2]{-1, -1};
    int caller[2]{-1, -1};
    // Another descriptor number for the same socket, so comparing numbers alone would not
    // recognise the caller's line.
    int callerCopy{-1};
    int closed{-1};
    Ends() {
        // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_EQ(pipe(pipeEnds), 0);
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, caller), 0);
        callerCopy = dup(caller[0]);
        // A number that was valid and is closed again. This comes last, since any descriptor
        // opened later could take the number over.
        closed = dup(pipeEnds[1]);
        close(closed);
    }
    ~Ends() {
        // The closed number is left out, as by now it may belong to something else.
        for (int fd : {pipeEnds[0], pipeEnds[1], caller[0], caller[1], callerCopy}) close(fd);
    }
};

TEST(SysopNotice, StandardErrorUnlessItIsTheCallersLine) {
    Ends e;
    struct Case {
        const char* name;
        int errFd;
        bool callerOnStandardIo;
        NoticeSink want;
    };
    // Sharing the caller's socket matters only when the caller is on standard io; a closed
    // standard error leads to the system log in either case.
    const Case cases[] = {
        {"caller on standard io, errors apart", e.pipeEnds[1], true, NoticeSink::StandardError},
        {"caller on standard io, errors on the caller's socket too", e.callerCopy, true,
         NoticeSink::SystemLog},
        {"caller elsewhere, errors to the same file as input", e.callerCopy, false,
         NoticeSink::StandardError},
        {"standard error closed", e.closed, false, NoticeSink::SystemLog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseNoticeSink(c.errFd, e.caller[0], e.caller[0], c.callerOnStandardIo), c.want);
    }
}

TEST(SysopNotice, HeadlessConsolePassesNoticesOnAsPlainLines) {
    Ends e;
    SendNotice(NoticeSink::StandardError, "Carrier lost ... Loading BBS", e.pipeEnds[1]);
    // Both silent attempts come before the single read, so anything they wrote would show up in
    // the comparison.
    SendNotice(NoticeSink::None, "never seen", e.pipeEnds[1]);
    HeadlessConsole quiet;  // a test's console tells nobody
    quiet.Notice("nor this");
    char buf[256];
    // The notice is already in the pipe. Had none been sent, this read would wait, as the write
    // end is still open.
    ssize_t n = read(e.pipeEnds[0], buf, sizeof buf);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)),
              std::string(program_invocation_short_name) + ": Carrier lost ... Loading BBS\n");
}

}  // namespace
}  // namespace hw
