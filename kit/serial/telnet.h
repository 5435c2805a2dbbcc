// telnet — the telnet byte rules (RFC 854, with option replies after RFC 1143's rule of
// never acknowledging a state already in force) for a line that is a TCP socket. Pure:
// bytes in, data bytes and replies out; never touches a descriptor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

namespace telnet {
inline constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                               kSb = 250, kSe = 240;
inline constexpr unsigned char kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
}  // namespace telnet

/// Output: every data byte 255 sent twice.
std::string TelnetEscape(std::string_view data);

/// Input: commands and option negotiation taken out of the byte stream. We agree to echo,
/// suppress go-ahead and send binary, accept binary and go-ahead suppression from the
/// client, and refuse everything else; subnegotiations are skipped. IAC IAC is a data byte
/// 255; the CR NUL and CR LF that clients send for Enter become a lone CR. State carries
/// across calls, so a command split between two reads is still recognised.
class TelnetFilter {
public:
    struct Result {
        std::string data;     ///< the caller's bytes
        std::string replies;  ///< to be sent back on the line as they are
    };
    Result Feed(std::string_view in);

private:
    enum class State : uint8_t { Data, Iac, Option, Sub, SubIac };
    void Negotiate(unsigned char verb, unsigned char option, std::string& replies);

    State state_{State::Data};
    unsigned char verb_{0};
    bool afterCr_{false};
    std::array<bool, 256> weDo_{};   ///< options we have agreed to perform (WILL)
    std::array<bool, 256> theyDo_{};  ///< options the client performs (DO sent)
};

}  // namespace hw
