// rlogin_handshake — see the header.
#include "app/rlogin_handshake.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace lhall {

// Reads a connection's opening in two layers: a parser that keeps its place between feeds, and a
// loop that waits for bytes, feeds them and takes off a socket just what the parser consumed. One
// deadline covers the whole exchange, however slowly the bytes arrive. A refusal, a time-out or a
// lost connection gives no value and leaves its reason in fault.
std::string_view HandshakeFaultText(HandshakeFault fault) {
    switch (fault) {
        case HandshakeFault::None: return "complete";
        case HandshakeFault::NoLeadingNul: return "no NUL at its start";
        case HandshakeFault::FieldTooLong: return "a field over 256 bytes";
        case HandshakeFault::TimedOut: return "not complete within 5 s";
        case HandshakeFault::Closed: return "the client closed the connection";
    }
    return "refused";
}

HandshakeParser::State HandshakeParser::Feed(std::string_view bytes, std::size_t& consumed) {
    consumed = 0;
    // A refusal is final: later feeds consume nothing and get the same answer.
    if (fault_ != HandshakeFault::None) return State::Refused;
    for (char c : bytes) {
        ++consumed;
        if (!sawLeadingNul_) {
            if (c != '\0') {
                fault_ = HandshakeFault::NoLeadingNul;
                return State::Refused;
            }
            sawLeadingNul_ = true;
            continue;
        }
        if (c == '\0') {
            // field_ counts the ended fields and is also the index of the one being filled. After
            // the leading NUL, "ann", "bob" and "ansi/9600" with their NULs complete at 19 bytes
            // consumed.
            if (++field_ == 3) return State::Complete;
            continue;
        }
        // Tested before the append, so a field of exactly 256 bytes still passes if a NUL follows;
        // the 257th byte refuses it.
        if (fields_[field_].size() == kMaxHandshakeField) {
            fault_ = HandshakeFault::FieldTooLong;
            return State::Refused;
        }
        fields_[field_] += c;
    }
    return State::More;
}

RloginHandshake HandshakeParser::Result() const {
    RloginHandshake h{fields_[0], fields_[1], fields_[2], {}};
    // The first slash alone splits: "vt100/9600/x" gives "vt100" and "9600/x". The speed is copied
    // out before the resize cuts it off.
    if (std::size_t slash = h.terminalType.find('/'); slash != std::string::npos) {
        h.speed = h.terminalType.substr(slash + 1);
        h.terminalType.resize(slash);
    }
    return h;
}

namespace {

// Steady time, so setting the system clock cannot move the deadline.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Bytes that are ready on fd, up to room, without taking them when fd is a socket (peeked:
// true); a plain read of one byte otherwise. -1 at end of file or on a failure.
ssize_t Look(int fd, char* buf, std::size_t room, bool& peeked) {
    ssize_t n;
    do n = ::recv(fd, buf, room, MSG_PEEK | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    // A 0 from recv means the peer has shut its side, so it becomes -1 like a failure; ENOTSOCK
    // alone goes on to the plain read.
    if (n >= 0 || errno != ENOTSOCK) {
        peeked = true;
        return n > 0 ? n : -1;
    }
    peeked = false;
    // What is no socket cannot be peeked, so a single byte is taken to leave anything after the
    // last NUL unread.
    do n = ::read(fd, buf, 1);
    while (n < 0 && errno == EINTR);
    return n > 0 ? n : -1;
}

}  // namespace

std::optional<RloginHandshake> ReadHandshake(int fd, int64_t timeoutMs, HandshakeFault& fault) {
    HandshakeParser parser;
    const int64_t deadline = NowMs() + timeoutMs;
    char buf[1024];
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            fault = HandshakeFault::TimedOut;
            return std::nullopt;
        }
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            fault = HandshakeFault::Closed;
            return std::nullopt;
        }
        if (ready == 0) continue;  // the deadline is checked above
        bool peeked = false;
        const ssize_t n = Look(fd, buf, sizeof buf, peeked);
        if (n < 0) {
            fault = HandshakeFault::Closed;
            return std::nullopt;
        }
        std::size_t consumed = 0;
        const HandshakeParser::State state =
            parser.Feed(std::string_view(buf, static_cast<std::size_t>(n)), consumed);
        if (peeked) {
            // Takes exactly what the parser used; the bytes after the handshake stay queued.
            ssize_t taken;
            // The parser has already copied its bytes, so reusing buf loses nothing.
            do taken = ::recv(fd, buf, consumed, MSG_DONTWAIT);
            while (taken < 0 && errno == EINTR);
            if (taken != static_cast<ssize_t>(consumed)) {
                fault = HandshakeFault::Closed;
                return std::nullopt;
            }
        }
        if (state == HandshakeParser::State::Complete) {
            fault = HandshakeFault::None;
            return parser.Result();
        }
        if (state == HandshakeParser::State::Refused) {
            fault = parser.fault();
            return std::nullopt;
        }
    }
}

}  // namespace lhall
