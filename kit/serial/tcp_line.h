// tcp_line — a line the door connects to: a host that listens on a port for its door (a
// connect-back socket, "tcp:HOST:PORT") and takes the connection as the caller's line. The
// connection is made at the first open, within 5 s, and kept across a close and re-open
// (the idle line refresh), as an inherited descriptor is; it closes when the line object
// goes. The socket is left open across exec, so a door the menu runs can be handed it.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/files.h"
#include "kit/serial/stream_line.h"

namespace hw {

class TcpLine final : public StreamLine {
public:
    /// How long a connection may take before the line counts as one that does not open.
    static constexpr int64_t kConnectLimitMs = 5'000;

    TcpLine(Clock& clock, std::string host, int port)
        : StreamLine(clock), clock_(clock), host_(std::move(host)), port_(port) {}
    ~TcpLine() override;

    /// Connects the first time; false with errno ENODEV when no connection was made (the
    /// reason in problem()). word is 0x1954 in driver mode when open.
    bool Open(int16_t port, int16_t& word, bool fossil) override;
    void Close() override;
    /// Why no connection was made, with the target: "tcp:127.0.0.1:2323: Connection refused".
    const std::string& problem() const { return problem_; }

    /// The connected socket, -1 before the first open; for a door the menu runs.
    int socket() const { return socket_.get(); }

private:
    bool Connect();

    Clock& clock_;
    std::string host_;
    int port_;
    Fd socket_;
    std::string problem_;
};

}  // namespace hw
