// stream_line — see the header.
#include "kit/serial/stream_line.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "kit/core/signals.h"

namespace hw {
namespace {

constexpr std::size_t kMaxBuffered = 64 * 1024;

// O_NONBLOCK belongs to the open file, which the BBS (and any program the door runs) may
// share; it is set only for the duration of one call and then put back as it was.
class NonBlocking {
public:
    explicit NonBlocking(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFL)) {
        if (flags_ >= 0 && !(flags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
    }
    ~NonBlocking() {
        if (flags_ >= 0 && !(flags_ & O_NONBLOCK)) fcntl(fd_, F_SETFL, flags_);
    }
    NonBlocking(const NonBlocking&) = delete;
    NonBlocking& operator=(const NonBlocking&) = delete;

private:
    int fd_;
    int flags_;
};

bool HasModemLines(int fd) {
    int bits = 0;
    return ioctl(fd, TIOCMGET, &bits) == 0;
}

}  // namespace

bool IsTcpSocket(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    int type = 0, domain = 0;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) return false;
    len = sizeof domain;
    if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0) return false;
    return domain == AF_INET || domain == AF_INET6;
}

StreamLine::~StreamLine() { Detach(); }

void StreamLine::Attach(int inFd, int outFd, bool ownNonBlockingFile) {
    Detach();
    ownNonBlockingFile_ = ownNonBlockingFile;
    inFd_ = inFd;
    outFd_ = outFd;
    telnet_ = IsTcpSocket(inFd);
    struct stat st {};
    outSocket_ = fstat(outFd, &st) == 0 && S_ISSOCK(st.st_mode);
    struct stat in {};
    bool inKnown = fstat(inFd, &in) == 0;
    inSocket_ = inKnown && S_ISSOCK(in.st_mode);
    sameFile_ = inFd == outFd || (inKnown && in.st_dev == st.st_dev && in.st_ino == st.st_ino);
    modemLines_ = isatty(inFd) && HasModemLines(inFd);
    hungUp_ = false;
    notice_ = false;
    // The wait loop polls the input itself, beside the hang-up signal's wake descriptor
    // (kit/core/signals.h): one plain descriptor keeps a key's wake-up as cheap as it gets.
}

void StreamLine::Detach() {
    inFd_ = outFd_ = -1;
    notice_ = false;
}

void StreamLine::HangUp() {
    hungUp_ = true;
    notice_ = true;
}

// Reads what the line has now, without waiting. End of file, EIO (a pty whose other end
// closed), a reset socket and every other read failure mean the caller is gone. A read
// that returns less than it asked for has taken everything there was, so the common case
// of one key costs one read. Returns whether the descriptor answered (bytes, or none yet).
bool StreamLine::Fill() {
    if (!IsOpen() || hungUp_) return false;
    if (readPos_ == input_.size()) {
        input_.clear();
        readPos_ = 0;
    }
    // A socket is read with MSG_DONTWAIT, which needs no change of the shared file flags;
    // a device the line opened itself is non-blocking for good.
    std::optional<NonBlocking> nb;
    if (!inSocket_ && !ownNonBlockingFile_) nb.emplace(inFd_);
    char buf[4096];
    bool got = false;
    while (input_.size() - readPos_ < kMaxBuffered) {
        ssize_t n = inSocket_ ? recv(inFd_, buf, sizeof buf, MSG_DONTWAIT) : read(inFd_, buf, sizeof buf);
        if (n > 0) {
            got = true;
            std::string_view bytes(buf, static_cast<std::size_t>(n));
            if (telnet_) {
                TelnetFilter::Result r = filter_.Feed(bytes);
                input_ += r.data;
                if (!r.replies.empty()) Send(r.replies);
                if (hungUp_) return got;
            } else {
                input_.append(bytes);
            }
            if (static_cast<std::size_t>(n) < sizeof buf) return true;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (HangupSignalled()) return got;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        HangUp();
        return false;
    }
    return got;
}

// The caller is gone: a hang-up seen before, the BBS's hang-up signal, DCD down on a line
// with modem lines, or (when asked to look) a descriptor that reports a hang-up or error.
bool StreamLine::Gone(bool lookAtDescriptor) {
    if (hungUp_) return true;
    if (HangupSignalled()) {
        HangUp();
        return true;
    }
    if (modemLines_) {
        int bits = 0;
        if (ioctl(inFd_, TIOCMGET, &bits) == 0 && !(bits & TIOCM_CAR)) {
            HangUp();
            return true;
        }
    }
    if (!lookAtDescriptor) return false;
    pollfd p[2] = {{inFd_, POLLIN | POLLRDHUP, 0}, {outFd_, 0, 0}};
    nfds_t count = outFd_ != inFd_ ? 2 : 1;
    if (poll(p, count, 0) > 0) {
        for (nfds_t i = 0; i < count; ++i) {
            if (p[i].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                HangUp();
                return true;
            }
        }
    }
    return false;
}

void StreamLine::PurgeInput() {
    if (!IsOpen()) return;
    if (isatty(inFd_)) tcflush(inFd_, TCIFLUSH);
    Fill();  // a socket or pipe is drained; telnet negotiation in it is still answered
    input_.clear();
    readPos_ = 0;
}

// A read that has just answered shows the line alive: a pty whose other end has closed
// answers EIO, a closed or reset socket end of file or an error, and Fill takes those as
// the hang-up. So the descriptor is polled only when the output is another file.
bool StreamLine::DataWaiting() {
    if (!IsOpen()) return false;
    bool answered = Fill();
    if (Gone(!(answered && sameFile_))) {
        notice_ = true;
        return false;
    }
    return Available();
}

int StreamLine::ReadByte() {
    if (!IsOpen()) return -1;
    if (!Available()) Fill();
    if (!Available()) return -1;
    return static_cast<unsigned char>(input_[readPos_++]);
}

bool StreamLine::CarrierLost() {
    if (!IsOpen()) return false;
    bool answered = Fill();
    if (!Gone(!(answered && sameFile_))) return false;
    notice_ = true;
    return true;
}

void StreamLine::SetDtr(bool on) {
    if (!IsOpen() || !isatty(inFd_)) return;
    int bit = TIOCM_DTR;
    // A pty has no modem lines and answers ENOTTY or EINVAL; there is nothing to change.
    (void)ioctl(inFd_, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void StreamLine::Write(std::string_view bytes) {
    if (!IsOpen() || bytes.empty()) return;
    // The descriptor is not polled first: writing to a line whose other end has gone fails
    // by itself (EIO, EPIPE, a reset), and Send takes that as the hang-up.
    if (Gone(false)) {
        notice_ = true;
        return;
    }
    if (telnet_) {
        Send(TelnetEscape(bytes));
    } else {
        Send(bytes);
    }
}

// One write() for the whole buffer when the line takes it; otherwise waits for room, each
// wait bounded by the stall limit. A failure or a stall drops the rest and raises the notice.
void StreamLine::Send(std::string_view bytes) {
    std::optional<NonBlocking> nb;
    if (!outSocket_ && !ownNonBlockingFile_) nb.emplace(outFd_);
    int64_t deadline = clock_.NowMs() + kWriteStallLimitMs;
    while (!bytes.empty()) {
        // On a socket the failure must come back as EPIPE even where SIGPIPE is not handled,
        // and MSG_DONTWAIT keeps the shared file flags as they are.
        ssize_t n = outSocket_ ? send(outFd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                               : write(outFd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            deadline = clock_.NowMs() + kWriteStallLimitMs;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            if (HangupSignalled()) break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (clock_.NowMs() >= deadline) break;
            pollfd p{outFd_, POLLOUT, 0};
            int ready = clock_.WaitReadable({&p, 1}, deadline);
            if (ready < 0 && HangupSignalled()) break;
            if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) break;
            continue;
        }
        break;  // EPIPE, EIO, ECONNRESET and the like: the other end is gone
    }
    if (!bytes.empty()) HangUp();
}

bool StreamLine::TakeCarrierNotice() {
    bool raised = notice_;
    notice_ = false;
    return raised;
}

}  // namespace hw
