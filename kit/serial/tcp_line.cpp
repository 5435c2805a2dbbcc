// tcp_line — see the header.
#include "kit/serial/tcp_line.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "kit/core/line.h"
#include "kit/core/signals.h"

namespace hw {
namespace {

std::string Target(const std::string& host, int port) {
    const bool v6 = host.find(':') != std::string::npos;
    return "tcp:" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Waits for a non-blocking connect to finish, until deadline (steady ms of clock); the
// errno of the connection, ETIMEDOUT when it did not finish in time, EINTR on the hang-up
// signal.
int AwaitConnect(Clock& clock, int fd, int64_t deadline) {
    for (;;) {
        const int64_t left = deadline - clock.NowMs();
        if (left <= 0) return ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0) {
            if (errno == EINTR && !HangupSignalled()) continue;
            return errno;
        }
        if (ready == 0) continue;
        int error = 0;
        socklen_t len = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0) return errno;
        return error;
    }
}

}  // namespace

TcpLine::~TcpLine() { Close(); }

bool TcpLine::Connect() {
    const std::string target = Target(host_, port_);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port_);
    if (const int rc = ::getaddrinfo(host_.c_str(), service.c_str(), &hints, &found); rc != 0) {
        problem_ = target + ": " + ::gai_strerror(rc);
        return false;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    const int64_t deadline = clock_.NowMs() + kConnectLimitMs;
    int error = ENOENT;
    for (addrinfo* a = found; a; a = a->ai_next) {
        // Not closed on exec: a door the menu runs is handed this socket by its number.
        Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol));
        if (fd.get() < 0) {
            error = errno;
            continue;
        }
        error = ::connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) error = AwaitConnect(clock_, fd.get(), deadline);
        if (error != 0) continue;
        // The line reads and writes the socket without waiting by itself; a program that
        // inherits it gets it as any socket is, blocking.
        const int flags = ::fcntl(fd.get(), F_GETFL);
        if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
        socket_ = std::move(fd);
        return true;
    }
    problem_ = target + ": " +
               (error == ETIMEDOUT ? std::string("no connection within 5 s") : std::strerror(error));
    return false;
}

bool TcpLine::Open(int16_t /*port*/, int16_t& word, bool fossil) {
    if (!IsOpen()) {
        if (socket_.get() < 0 && (!problem_.empty() || !Connect())) {
            if (fossil) word = 0;
            errno = ENODEV;
            return false;
        }
        Attach(socket_.get(), socket_.get());
    }
    if (fossil) word = kDriverSignature;
    return true;
}

// Closing stops using the connection; it stays up for the next open.
void TcpLine::Close() {
    if (IsOpen()) Detach();
}

}  // namespace hw
