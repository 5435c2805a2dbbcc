// line_settings — see the header.
#include "kit/serial/line_settings.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>

#include "kit/core/numbers.h"
#include "kit/serial/stream_line.h"

namespace hw {

// Reads the sysop's environment choices into settings, then turns the telnet choice and the
// caller's descriptor into a starting mode with a reason in words. StreamLine::Attach acts on the
// mode alone. An explicit on or off wins before the descriptor is looked at; auto asks IsTcpSocket
// first, because the peer test compares addresses without checking the socket type.
CallerLineSettings CallerLineSettingsFrom(const EnvLookup& env) {
    CallerLineSettings s;
    const std::string telnet = Lower(env("HNGWRK_TELNET"));
    if (telnet == "on") s.telnet = TelnetSetting::On;
    if (telnet == "off") s.telnet = TelnetSetting::Off;
    const std::string charset = Lower(env("HNGWRK_CHARSET"));
    if (charset == "utf8") s.charset = CharsetSetting::Utf8;
    if (charset == "auto") s.charset = CharsetSetting::Auto;
    const std::string stall = Trim(env("HNGWRK_STALL_SECONDS"));
    int64_t seconds = 0;
    // from_chars stops at the first character it cannot use, so the end check matters: "90" gives
    // 90000 ms, while "30s" parses as 30 but stops at the s and keeps the default. Empty or
    // overflowing text sets ec and keeps it too.
    const auto [end, ec] = std::from_chars(stall.data(), stall.data() + stall.size(), seconds);
    if (ec == std::errc{} && end == stall.data() + stall.size() && seconds >= 1 && seconds <= 3600)
        s.stallLimitMs = seconds * 1000;
    return s;
}

namespace {

bool Loopback(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(a);
        return (ntohl(in.sin_addr.s_addr) >> 24) == 127;
    }
    if (a.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(a);
        if (IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr)) return true;
        return IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr) && in6.sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

bool SameHost(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family) return false;
    if (a.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in&>(a).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in&>(b).sin_addr.s_addr;
    if (a.ss_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6&>(b).sin6_addr, sizeof(in6_addr)) == 0;
    return false;
}

}  // namespace

bool PeerOnThisMachine(int fd) {
    sockaddr_storage peer{}, self{};
    socklen_t peerLen = sizeof peer, selfLen = sizeof self;
    // With no peer address the answer is false, which DecideTelnet takes as another machine.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) return false;
    if (Loopback(peer)) return true;
    // Catches a local peer that connected through the machine's own network address, where both
    // ends show the same host; ports are not compared.
    return getsockname(fd, reinterpret_cast<sockaddr*>(&self), &selfLen) == 0 && SameHost(peer, self);
}

TelnetDecision DecideTelnet(TelnetSetting setting, int fd) {
    if (setting == TelnetSetting::On) return {TelnetStart::Speaking, "on (HNGWRK_TELNET=on)"};
    if (setting == TelnetSetting::Off) return {TelnetStart::Off, "off (HNGWRK_TELNET=off)"};
    constexpr const char* kUntil = "off until the caller sends a telnet command (auto: ";
    if (IsTcpSocket(fd)) {
        if (!PeerOnThisMachine(fd))
            return {TelnetStart::Speaking, "on (auto: a TCP socket whose peer is on another machine)"};
        return {TelnetStart::Watching, std::string(kUntil) + "a TCP peer on this machine)"};
    }
    struct stat st {};
    // Only the wording depends on this; the mode is Watching even when fstat fails.
    std::string what = "a device";
    if (fstat(fd, &st) == 0) {
        if (S_ISSOCK(st.st_mode)) what = "a socket that is not TCP";
        else if (S_ISFIFO(st.st_mode)) what = "a pipe";
        else if (isatty(fd)) what = "a terminal";
    }
    return {TelnetStart::Watching, kUntil + what + ")"};
}

}  // namespace hw
