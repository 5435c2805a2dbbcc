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
    a.kind = LineAddress::Kind::Device;
    a.path = std::string(value);
    return a;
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
