// port_naming — see the header.
#include "kit/serial/port_naming.h"

#include "kit/core/command_line.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <cstring>

namespace hw {
namespace {

constexpr std::string_view kEnvPrefix = "HNGWRK_COM";

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

int DeviceIndex(int16_t port) {
    switch (port) {
        case 0x3F8: return 0;
        case 0x2F8: return 1;
        case 0x3E8: return 2;
        case 0x2E8: return 3;
        default: break;
    }
    // Port numbers below the I/O address range are plain port numbers.
    if (port >= 1 && port < 0x100) return port - 1;
    return -1;
}

// HOST:PORT after "tcp:": the port after the last colon, 1-65535; an IPv6 address in
// brackets ([::1]:2323).
LineAddress ParseTcpName(std::string_view rest) {
    LineAddress a;
    const size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return a;
    std::string_view host = rest.substr(0, colon);
    const std::string_view digits = rest.substr(colon + 1);
    if (!AllDigits(digits) || digits.size() > 5) return a;
    const int port = std::atoi(std::string(digits).c_str());
    if (port < 1 || port > 65535) return a;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty() || host.find_first_of(" []") != std::string_view::npos) return a;
    a.kind = LineAddress::Kind::Tcp;
    a.path = std::string(host);
    a.port = port;
    return a;
}

}  // namespace

LineAddress ParseLineName(std::string_view value) {
    LineAddress a;
    if (value.empty()) return a;
    if (value.substr(0, 3) == "fd:" || value.substr(0, 3) == "FD:") {
        std::string_view digits = value.substr(3);
        if (!AllDigits(digits) || digits.size() > 6) return a;
        a.kind = LineAddress::Kind::Descriptor;
        a.fd = std::atoi(std::string(digits).c_str());
        return a;
    }
    if (value.substr(0, 4) == "tcp:" || value.substr(0, 4) == "TCP:") return ParseTcpName(value.substr(4));
    a.kind = LineAddress::Kind::Device;
    a.path = std::string(value);
    return a;
}

std::string LineName(const LineAddress& a) {
    switch (a.kind) {
        case LineAddress::Kind::None: return "no line";
        case LineAddress::Kind::StandardIo: return "standard input/output";
        case LineAddress::Kind::Descriptor: return "fd:" + std::to_string(a.fd);
        case LineAddress::Kind::Device: return a.path;
        case LineAddress::Kind::Tcp: {
            const bool v6 = a.path.find(':') != std::string::npos;
            return "tcp:" + (v6 ? "[" + a.path + "]" : a.path) + ":" + std::to_string(a.port);
        }
    }
    return "no line";
}

LineAddress ResolvePortName(int16_t port, bool fossil, const EnvLookup& env) {
    std::string name = std::string(kEnvPrefix) + std::to_string(port);
    if (const std::string value = env(name); !value.empty()) return ParseLineName(value);
    LineAddress a;
    if (fossil) {
        a.kind = LineAddress::Kind::StandardIo;
        return a;
    }
    int index = DeviceIndex(port);
    if (index < 0) return a;
    a.kind = LineAddress::Kind::Device;
    a.path = "/dev/ttyS" + std::to_string(index);
    return a;
}

bool LineUsesStandardIo(const std::vector<std::string>& args, const EnvLookup& env) {
    // The switches are read exactly as start-up reads them, so that "/FD" inside the
    // configuration path (doors/fdoor.cfg) is a directory here too. The IRQ plays no part,
    // so no variable is looked up and nothing can overflow.
    CommandLine cl = ParseCommandLine(JoinArguments(args), [](std::string_view) { return std::string(); }, 0);
    if (!cl.fossil || cl.local) return false;
    // The drop file is not read yet, so every port it could name is looked at: the port
    // numbers and the four classic port addresses.
    std::vector<int> ports{0x3F8, 0x2F8, 0x3E8, 0x2E8};
    for (int p = 0; p < 0x100; ++p) ports.push_back(p);
    for (int port : ports) {
        const std::string value = env(std::string(kEnvPrefix) + std::to_string(port));
        if (value.empty()) continue;
        LineAddress a = ParseLineName(value);
        bool standard = a.kind == LineAddress::Kind::None ||
                        (a.kind == LineAddress::Kind::Descriptor && (a.fd == 0 || a.fd == 1));
        if (!standard) return false;
    }
    return true;
}

}  // namespace hw
