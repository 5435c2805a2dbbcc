// rlogin_client — the door server as a remote board meets it: the real lhall started per
// connection by the system's socket service (systemd-socket-activate --inetd, or socat's
// fork where that is missing) on a loopback port, and an rlogin client (RFC 1282) written
// for the tests that reads what comes back into a terminal screen. Waits poll up to a
// deadline and never sleep; the service is ended by its pid.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "tests/e2e/door_harness.h"
#include "tests/support/child_process.h"

namespace hw::e2e {

/// `lhall --rlogin LHALL.SRV` in dir behind the socket service, on 127.0.0.1 and a free
/// port, with env given to every lhall it starts; the service's (and lhall's) standard
/// error in dir/service.log. HW_SOCKET_SERVICE=socat picks socat where both are installed.
class RloginService {
public:
    RloginService(const std::filesystem::path& dir, std::map<std::string, std::string> env);
    ~RloginService();  ///< ends the service by its pid (the doors it started see their line close)
    RloginService(const RloginService&) = delete;
    RloginService& operator=(const RloginService&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return service_->pid(); }
    /// What the service and its doors wrote on standard error so far.
    std::string Log() const;
    /// Which socket service runs it: "systemd-socket-activate" or "socat".
    const std::string& how() const { return how_; }

private:
    std::filesystem::path log_;
    int port_{0};
    std::string how_;
    std::optional<test::ChildProcess> service_;
};

/// One caller of a remote board.
class RloginClient {
public:
    explicit RloginClient(int port);
    ~RloginClient();
    RloginClient(const RloginClient&) = delete;
    RloginClient& operator=(const RloginClient&) = delete;

    /// The handshake: NUL, client user, server user, terminal/speed, each NUL-ended.
    void Handshake(std::string_view clientUser, std::string_view serverUser,
                   std::string_view terminal);
    void Send(std::string_view bytes);
    /// The caller hangs up: the socket is closed.
    void HangUp();

    /// Reads until done() holds, the server closes or the deadline passes; returns done().
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline);
    bool WaitForText(std::string_view text, std::chrono::milliseconds limit = kDeadline);
    /// Reads until the server closes the connection; false at the deadline.
    bool WaitForClose(std::chrono::milliseconds limit = kDeadline);

    /// Everything the server sent, raw (its first byte is the handshake's NUL reply).
    const std::string& bytes() const { return bytes_; }
    /// The server's bytes after that NUL, on an 80x24 terminal that answers cursor reports.
    Screen& screen() { return screen_; }
    bool closed() const { return closed_; }

private:
    void Pump(int timeoutMs);
    int fd_{-1};
    std::string bytes_;
    Screen screen_;
    bool closed_{false};
};

}  // namespace hw::e2e
