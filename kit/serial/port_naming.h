// port_naming — which line a port number means on this machine: a serial device, a
// descriptor the BBS left open, or standard input/output. Reads the environment only;
// never opens anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/environment.h"

namespace hw {

/// Where the caller's line is.
struct LineAddress {
    enum class Kind : uint8_t { None, StandardIo, Descriptor, Device, Tcp };
    Kind kind{Kind::None};
    int fd{-1};        ///< Descriptor: the inherited descriptor
    std::string path;  ///< Device: the device path; Tcp: the host (a name or an address)
    int port{0};       ///< Tcp: the port the door connects to

    bool operator==(const LineAddress&) const = default;
};

/// The line for a port. An environment variable HNGWRK_COM<port> wins: "fd:N" names an
/// inherited descriptor, "tcp:HOST:PORT" a listener the door connects to (a host's
/// connect-back port; an IPv6 address in brackets), anything else a device path. Without it, driver mode (fossil)
/// uses standard input/output and direct mode the serial device /dev/ttyS<port-1>; the
/// four usual base I/O addresses 3F8, 2F8, 3E8, 2E8 (hex) name ttyS0-ttyS3. A port below 1
/// or an unknown address names no line in direct mode.
LineAddress ResolvePortName(int16_t port, bool fossil, const EnvLookup& env);

/// What one HNGWRK_COM<n> value (or "--line=" word) names ("fd:N", "tcp:HOST:PORT" or a
/// path); None when empty or malformed.
LineAddress ParseLineName(std::string_view value);

/// The sysop's name of a line: "fd:7", "tcp:127.0.0.1:2323", "/dev/ttyS0", "standard
/// input/output"; "no line" for None.
std::string LineName(const LineAddress& a);

/// True when the command line (the words after the program name) has "/FD", no "LOCAL",
/// and no HNGWRK_COM<n> names a line other than standard input/output: then the caller's
/// line is the process's standard input and output and the local console stays headless.
bool LineUsesStandardIo(const std::vector<std::string>& args, const EnvLookup& env);

}  // namespace hw
