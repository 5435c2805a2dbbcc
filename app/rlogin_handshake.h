// rlogin_handshake — the opening of an rlogin connection (RFC 1282) as its server reads
// it: a NUL, then the client's user, the server's user and "terminal/speed", each ended by
// a NUL. A pure parser that takes bytes and a reader that takes them off the connection
// within a time bound, never beyond the handshake's last NUL (what follows is the caller's
// keys). Writes nothing: the reply is the server's to send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lhall {

/// The longest field taken; one byte more without its NUL refuses the handshake.
inline constexpr std::size_t kMaxHandshakeField = 256;
/// How long a client may take for the whole handshake.
inline constexpr int64_t kHandshakeMs = 5000;

struct RloginHandshake {
    std::string clientUser;
    std::string serverUser;
    std::string terminalType;  ///< the third field up to its first '/'
    std::string speed;         ///< the rest after that '/' ("" when there is none)
};

enum class HandshakeFault : uint8_t {
    None = 0,
    NoLeadingNul,  ///< the first byte is not the NUL the protocol begins with
    FieldTooLong,  ///< a field ran past kMaxHandshakeField bytes
    TimedOut,      ///< not complete within kHandshakeMs
    Closed,        ///< the client went away (or the read failed) before the end
};

/// The fault as the system log says it ("a field over 256 bytes", ...).
std::string_view HandshakeFaultText(HandshakeFault fault);

/// Takes the handshake's bytes one feed at a time.
class HandshakeParser {
public:
    enum class State : uint8_t { More = 0, Complete, Refused };
    /// Takes bytes up to the end of the handshake; consumed says how many were taken (the
    /// rest, after a Complete, are not the handshake's).
    State Feed(std::string_view bytes, std::size_t& consumed);
    HandshakeFault fault() const { return fault_; }
    /// The fields, once Feed has said Complete.
    RloginHandshake Result() const;

private:
    bool sawLeadingNul_{false};
    int field_{0};
    std::string fields_[3];
    HandshakeFault fault_{HandshakeFault::None};
};

/// Reads the handshake from fd within timeoutMs, taking no byte past it (a socket is peeked
/// first). nullopt with fault set when it is refused.
std::optional<RloginHandshake> ReadHandshake(int fd, int64_t timeoutMs, HandshakeFault& fault);

}  // namespace lhall
