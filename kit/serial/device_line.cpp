// device_line — see the header.
#include "kit/serial/device_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "kit/serial/descriptor_line.h"

namespace hw {

bool PtyMadeAfterTheBound(int64_t madeNs, int64_t boundNs, int64_t nowNs) {
    if (boundNs == kAnyPtyAge || madeNs < boundNs) return false;
    // Made "later than now": the real-time clock was stepped back since the pty was made, so
    // the bound (read on today's clock) and the pty's time (on the clock before the step) cannot
    // be compared. A pty made after the door started cannot look older than now unless the
    // clock stepped back after it, so such a pty is taken as the caller's, as without the check.
    constexpr int64_t kCoarseClockSlackNs = 20'000'000;  // a file's time comes from a coarser clock
    return madeNs <= nowNs + kCoarseClockSlackNs;
}

// ptys are numbered from the lowest one free: once a call's pty is gone, its path names the
// next one made, another node's caller. The BBS makes the caller's before it starts the
// door, so one made later is never this call's; it is left untouched (no settings, no byte)
// and the line does not open, as when the path names nothing. A pty's status-change time is
// when it was made: reads, writes and settings leave it (a chmod or chown would move it).
bool DeviceLine::CallersPty(int fd) const {
    if (ptysMadeBeforeNs_ == kAnyPtyAge || !IsPtySlave(fd)) return true;
    struct stat st {};
    if (fstat(fd, &st) != 0) return true;
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return true;
    const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    if (!PtyMadeAfterTheBound(ns(st.st_ctim), ptysMadeBeforeNs_, ns(now))) return true;
    errno = ENXIO;
    return false;
}

DeviceLine::~DeviceLine() {
    Close();
    tty_.Restore();
    if (keptFd_ >= 0) close(keptFd_);
}

bool DeviceLine::Open(int16_t /*port*/, int16_t& word, bool fossil) {
    if (!IsOpen()) {
        int fd = keptFd_;
        keptFd_ = -1;
        const bool byPath = fd < 0;  // a kept pty was the caller's when it was opened
        // Non-blocking, so that the open does not wait for carrier on a line with modem control.
        if (byPath) fd = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (fossil) word = 0;
            return false;
        }
        if (!UsableLineDescriptor(fd, true, true) || (byPath && !CallersPty(fd))) {
            int why = errno;
            close(fd);
            errno = why;
            if (fossil) word = 0;
            return false;
        }
        if (!tty_.active()) tty_.Apply(fd, TtyMode::Undo::KeepHangupOff, SoftwareFlow::On);
        struct stat st {};
        serialDevice_ = fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && !IsPtySlave(fd);
        Attach(fd, fd, /*ownNonBlockingFile=*/true);
    }
    SetDtr(true);
    if (fossil) word = kDriverSignature;
    return true;
}

void DeviceLine::Close() {
    if (!IsOpen()) return;
    int fd = inFd();
    bool pty = isatty(fd) && !hasModemLines();
    Detach();
    if (pty) {
        // Kept raw as well: a pty back in its cooked mode during the idle refresh would echo
        // the caller's keys and turn CTRL-C or CTRL-Z into signals for the door.
        keptFd_ = fd;
    } else {
        tty_.Restore();
        close(fd);
    }
}

}  // namespace hw
