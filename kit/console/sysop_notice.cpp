// sysop_notice — see the header.
#include "kit/console/sysop_notice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace hw {
namespace {

// Compares the open files behind the descriptors, not their numbers, so a duplicate made by 2>&1
// matches; if either fstat fails, the answer is false.
bool SameFile(int a, int b) {
    struct stat sa {}, sb {};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino && sa.st_rdev == sb.st_rdev;
}

}  // namespace

NoticeSink ChooseNoticeSink(int errFd, int inFd, int outFd, bool callerOnStandardIo) {
    // This check comes first because SameFile calls a closed errFd different, which would end in
    // StandardError.
    if (fcntl(errFd, F_GETFD) < 0) return NoticeSink::SystemLog;
    if (callerOnStandardIo && (SameFile(errFd, inFd) || SameFile(errFd, outFd)))
        return NoticeSink::SystemLog;
    return NoticeSink::StandardError;
}

void SendNotice(NoticeSink sink, std::string_view line, int errFd) {
    switch (sink) {
        case NoticeSink::None: return;
        case NoticeSink::StandardError: {
            std::string text = std::string(program_invocation_short_name) + ": ";
            text += line;
            text += '\n';
            ssize_t n;
            // A write that fails with EINTR has sent nothing, so sending the whole text again
            // repeats no bytes.
            do n = ::write(errFd, text.data(), text.size());
            while (n < 0 && errno == EINTR);
            return;
        }
        // The precision bounds the read, as a string_view need not end in NUL, and "%" in line
        // stays plain text.
        case NoticeSink::SystemLog:
            ::syslog(LOG_USER | LOG_NOTICE, "%.*s", static_cast<int>(line.size()), line.data());
            return;
    }
}

}  // namespace hw
