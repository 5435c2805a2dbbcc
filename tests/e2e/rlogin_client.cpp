// rlogin_client — see the header.
#include "tests/e2e/rlogin_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace hw::e2e {
namespace {

// A port nobody listens on now; the service binds it a moment later.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("no loopback port");
    ::close(fd);
    return ntohs(a.sin_port);
}

// The program's full path on PATH; "" when it is not there.
std::string OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
    return "";
}

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

RloginService::RloginService(const std::filesystem::path& dir,
                             std::map<std::string, std::string> env)
    : log_(dir / "service.log"), port_(FreeLoopbackPort()) {
    const std::string lhall = HW_LHALL_PATH;
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    test::ProgramStart start;
    // The service's own environment: the runner's, less its HNGWRK_ settings, plus env.
    start.env = test::EnvironmentWithout("HNGWRK_");
    for (const auto& [name, value] : env) start.env[name] = value;
    // HW_SOCKET_SERVICE=socat tries the stand-in on a machine that has both.
    const char* chosen = std::getenv("HW_SOCKET_SERVICE");
    const std::string activator = OnPath("systemd-socket-activate");
    if (!activator.empty() && !(chosen && std::string_view(chosen) == "socat")) {
        how_ = "systemd-socket-activate";
        start.words = {activator, "-l", listen, "-a", "--inetd"};
        // It passes on only the variables it is told to: env, PATH and the sanitizers'
        // settings (so that a report of an lhall started here reaches the sanitizer run).
        for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(name); value && !env.count(name)) env[name] = value;
        for (const auto& [name, value] : env) {
            start.words.push_back("-E");
            start.words.push_back(name + "=" + value);
        }
        start.words.insert(start.words.end(), {lhall, "--rlogin", "LHALL.SRV"});
    } else {
        how_ = "socat";
        // nofork: lhall gets the accepted socket itself, as from the socket service.
        start.words = {OnPath("socat"), "-d", "-d",
                       "TCP-LISTEN:" + std::to_string(port_) + ",bind=127.0.0.1,reuseaddr,fork",
                       "EXEC:" + lhall + " --rlogin LHALL.SRV,nofork"};
    }
    const int logFd = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    start.out = start.err = logFd;
    start.dir = dir.string();
    service_.emplace(start);
    ::close(logFd);
    // Both services say when they listen.
    const int64_t deadline = NowMs() + kDeadline.count();
    while (Log().find("istening on") == std::string::npos) {
        if (NowMs() > deadline || service_->Wait(10))  // the service's start: its log says it
            throw std::runtime_error(how_ + " did not listen: " + Log());
    }
}

RloginService::~RloginService() {
    // The doors it started first, by their ids; the service itself goes with service_.
    for (const pid_t door : ChildrenOf(pid())) ::kill(door, SIGKILL);
}

std::string RloginService::Log() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RloginClient::RloginClient(int port) : screen_(24, 80, false) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("cannot connect to the door server");
}

RloginClient::~RloginClient() { HangUp(); }

void RloginClient::Handshake(std::string_view clientUser, std::string_view serverUser,
                             std::string_view terminal) {
    std::string h(1, '\0');
    for (std::string_view field : {clientUser, serverUser, terminal}) {
        h += field;
        h += '\0';
    }
    Send(h);
}

void RloginClient::Send(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void RloginClient::HangUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void RloginClient::Pump(int timeoutMs) {
    if (fd_ < 0 || closed_) return;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return;
    char buf[4096];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) {
        closed_ = true;
        return;
    }
    bytes_.append(buf, static_cast<size_t>(n));
    screen_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    // The caller's terminal answers what asks it (a cursor report), as a real one does.
    if (const std::string replies = screen_.TakeReplies(); !replies.empty()) Send(replies);
}

bool RloginClient::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const int64_t deadline = NowMs() + limit.count();
    while (!done()) {
        const int64_t left = deadline - NowMs();
        if (left <= 0 || closed_ || fd_ < 0) return done();
        Pump(static_cast<int>(std::min<int64_t>(left, 100)));
    }
    return true;
}

bool RloginClient::WaitForText(std::string_view text, std::chrono::milliseconds limit) {
    return WaitFor([&] { return screen_.Contains(text); }, limit);
}

bool RloginClient::WaitForClose(std::chrono::milliseconds limit) {
    return WaitFor([&] { return closed_; }, limit);
}

}  // namespace hw::e2e
