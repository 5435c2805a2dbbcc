// telnet — the telnet byte rules (RFC 854) for the caller's line: the door's opening
// negotiation, option replies kept by each option's state on each side (RFC 1143, so no
// two ends ever loop), window size and terminal type read from their subnegotiations, and
// a watching mode that passes every byte until the peer itself speaks telnet. Pure: bytes
// in, data bytes and replies out; never touches a descriptor.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace hw {

namespace telnet {
inline constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                               kSb = 250, kSe = 240;
inline constexpr unsigned char kBinary = 0, kEcho = 1, kSuppressGoAhead = 3, kTerminalType = 24,
                               kWindowSize = 31;
/// TTYPE subnegotiation codes.
inline constexpr unsigned char kTypeIs = 0, kTypeSend = 1;
}  // namespace telnet

/// Output: every data byte 255 sent twice.
std::string TelnetEscape(std::string_view data);

/// Input: commands and option negotiation taken out of the byte stream. The door echoes,
/// suppresses go-ahead and sends binary; it accepts binary, go-ahead suppression, window
/// size and terminal type from the client, and refuses everything else. IAC IAC is a data
/// byte 255; the CR NUL and CR LF that clients send for Enter become a lone CR. State
/// carries across calls, so a command split between two reads is still recognised.
class TelnetFilter {
public:
    enum class Mode : uint8_t {
        Speaking,  ///< the line speaks telnet
        /// Every byte is data until the peer sends a well-formed negotiation (IAC, a verb
        /// WILL/WONT/DO/DONT, an option): then the filter speaks telnet from that command on,
        /// and its replies start with the door's opening. An IAC followed by anything else is
        /// data, both bytes; an IAC (or IAC and verb) at the end of a read waits for the next.
        Watching,
    };
    struct Result {
        std::string data;     ///< the caller's bytes
        std::string replies;  ///< to be sent back on the line as they are
    };

    explicit TelnetFilter(Mode mode = Mode::Speaking) : mode_(mode) {}

    /// The door's opening: asks for every option it wants that is not already agreed or
    /// asked for (so a second call, after a re-open of the line, sends nothing).
    std::string Opening();
    Result Feed(std::string_view in);
    /// Whether Feed would hand in back whole as data, with no replies and no change of
    /// state: no IAC in it (and, speaking, no CR and none just before). The common read of
    /// a key or two then needs no Feed.
    bool PassesThrough(std::string_view in) const {
        if (!BetweenCommands()) return false;
        if (mode_ == Mode::Watching) {
            for (char c : in)
                if (static_cast<unsigned char>(c) == telnet::kIac) return false;
            return true;
        }
        for (char c : in)
            if (static_cast<unsigned char>(c) == telnet::kIac || c == '\r') return false;
        return true;
    }
    /// Whether the filter is in the middle of nothing (no command, and speaking, no CR just
    /// before): then bytes pass through as PassesThrough says, by their values alone.
    bool BetweenCommands() const { return state_ == State::Data && (mode_ == Mode::Watching || !afterCr_); }

    bool speaking() const { return mode_ == Mode::Speaking; }
    /// From the client's NAWS (0 until it sends one) and TTYPE ("" until it answers).
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    const std::string& terminalType() const { return terminalType_; }
    /// Whether an option is in force on the door's side (WILL agreed) or the client's (DO agreed).
    bool doorDoes(unsigned char option) const { return us_[option] == Q::Yes; }
    bool clientDoes(unsigned char option) const { return them_[option] == Q::Yes; }

private:
    // One side's state of an option (RFC 1143, without the queue: the door never changes
    // its mind while a request is out).
    enum class Q : uint8_t { No, Yes, WantYes, WantNo };
    enum class State : uint8_t { Data, Iac, Option, Sub, SubIac };

    void Watch(unsigned char b, Result& r);
    void Speak(unsigned char b, Result& r);
    void Negotiate(unsigned char verb, unsigned char option, std::string& replies);
    void Ask(std::array<Q, 256>& side, unsigned char verb, unsigned char option, std::string& out);
    void EndSubnegotiation();

    Mode mode_;
    State state_{State::Data};
    unsigned char verb_{0};
    bool afterCr_{false};
    std::array<Q, 256> us_{};    ///< options the door performs (WILL)
    std::array<Q, 256> them_{};  ///< options the client performs (DO)
    std::string sub_;            ///< the subnegotiation being read, bounded
    int columns_{0};
    int rows_{0};
    std::string terminalType_;
};

}  // namespace hw
