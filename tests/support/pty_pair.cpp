// pty_pair — see the header.
#include "tests/support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace hw::test {
namespace {

// Drives the master end of a pseudo-terminal under deadlines counted in monotonic milliseconds.
// The constructor makes the master non-blocking, and the loops depend on it: a read or write that
// cannot proceed returns at once, and the waiting is done in poll() for the time left. Both text
// readers collect through DrainMaster before each wait. Running out of time throws when writing,
// but hands back the partial text when reading.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

PtyPair::PtyPair(int rows, int cols) {
    char name[128] = {};
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    // The window size is passed only for a positive row count, so cols alone has no effect.
    if (::openpty(&master_, &slave_, name, nullptr, rows > 0 ? &ws : nullptr) != 0)
        throw std::runtime_error("openpty failed");
    slavePath_ = name;
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    CloseMaster();
    CloseSlave();
}

void PtyPair::WriteMaster(std::string_view bytes, int timeoutMs) {
    int64_t deadline = NowMs() + timeoutMs;
    while (!bytes.empty()) {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // EAGAIN means the pty has no room until the slave side reads, so the loop waits for
        // POLLOUT; other errors end the write with part of the bytes possibly sent.
        if (n < 0 && errno != EAGAIN && errno != EINTR) throw std::runtime_error("pty write failed");
        int left = static_cast<int>(deadline - NowMs());
        if (left <= 0) throw std::runtime_error("pty write timed out");
        pollfd p{master_, POLLOUT, 0};
        ::poll(&p, 1, left);
    }
}

// May return more than want, because a drain takes whatever is there: with want 5 and 12 bytes
// waiting, all 12 come back.
std::string PtyPair::ReadMaster(std::size_t want, int timeoutMs) {
    std::string got;
    int64_t deadline = NowMs() + timeoutMs;
    while (got.size() < want) {
        got += DrainMaster();
        if (got.size() >= want) break;
        int left = static_cast<int>(deadline - NowMs());
        if (left <= 0) break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) continue;
        // A hang-up can be reported while bytes are still unread, so the loop gives up only when
        // POLLIN is absent.
        if ((p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) break;
    }
    return got;
}

std::string PtyPair::ReadMasterUntil(std::string_view needle, int timeoutMs) {
    std::string got;
    int64_t deadline = NowMs() + timeoutMs;
    // Searching the whole accumulated text finds a needle split across two reads.
    while (got.find(needle) == std::string::npos) {
        got += DrainMaster();
        if (got.find(needle) != std::string::npos) break;
        int left = static_cast<int>(deadline - NowMs());
        if (left <= 0) break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) continue;
        if ((p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) break;
    }
    return got;
}

std::string PtyPair::DrainMaster() {
    std::string got;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n > 0) {
            got.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // No data yet, end of file and a read error all end the drain alike; the callers learn of
        // a hang-up from poll().
        break;
    }
    return got;
}

bool PtyPair::MasterSeesHangup(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        int left = static_cast<int>(deadline - NowMs());
        // A negative timeout would make poll() wait forever, so an expired deadline becomes 0,
        // which still checks once.
        if (::poll(&p, 1, left < 0 ? 0 : left) <= 0) return false;
        if (p.revents & (POLLHUP | POLLERR)) return true;
        // Readable: drain it; a read of 0 or EIO is the other end gone.
        char buf[4096];
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno == EIO)) return true;
        if (left <= 0) return false;
    }
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) ::close(master_);
    // The -1 lets the destructor follow an explicit close without closing a reused descriptor
    // number.
    master_ = -1;
}

void PtyPair::CloseSlave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
}

}  // namespace hw::test
