// line_settings — the sysop's choices for the caller's line (HNGWRK_TELNET, HNGWRK_CHARSET)
// and the telnet decision they give for the descriptor the caller is on. One home for the
// rule, so the running door and `lhall --check` say the same.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/environment.h"
#include "kit/core/line.h"

namespace hw {

enum class TelnetSetting : uint8_t { Auto, On, Off };
enum class CharsetSetting : uint8_t { Cp437, Utf8, Auto };

struct CallerLineSettings {
    TelnetSetting telnet{TelnetSetting::Auto};
    CharsetSetting charset{CharsetSetting::Cp437};
    /// HNGWRK_STALL_SECONDS: how long the caller's line may take no output before the
    /// caller counts as gone.
    int64_t stallLimitMs{SerialPort::kDefaultStallLimitMs};
};

/// HNGWRK_TELNET (auto, on, off; anything else is auto) and HNGWRK_CHARSET (cp437, utf8,
/// auto; anything else is cp437), in any letter case; HNGWRK_STALL_SECONDS, whole seconds
/// from 1 to 3600 (anything else keeps the half minute).
CallerLineSettings CallerLineSettingsFrom(const EnvLookup& env);

/// How the line treats telnet from its first byte on.
enum class TelnetStart : uint8_t {
    Off,       ///< every byte is data both ways
    Speaking,  ///< the door negotiates at once
    Watching,  ///< data until the peer itself sends a telnet command
};
struct TelnetDecision {
    TelnetStart start{TelnetStart::Off};
    std::string why;  ///< for the sysop, e.g. "on (a TCP socket whose peer is on another machine)"
};

/// The decision for a caller on descriptor fd. auto: on for a TCP socket whose peer is on
/// another machine; for a peer on this machine (a BBS's pass-through bridge), a UNIX
/// socket, a terminal, a pipe or a device, off until the peer speaks telnet.
TelnetDecision DecideTelnet(TelnetSetting setting, int fd);

/// True when fd is a TCP socket whose peer has a loopback address or this end's own.
bool PeerOnThisMachine(int fd);

}  // namespace hw
