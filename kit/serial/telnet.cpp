// telnet — see the header.
#include "kit/serial/telnet.h"

namespace hw {

using namespace telnet;

namespace {

// Subnegotiations the door reads are a few bytes; anything longer is cut, never grown.
constexpr std::size_t kMaxSubnegotiation = 64;
constexpr std::size_t kMaxTerminalType = 40;

void Command(std::string& out, unsigned char verb, unsigned char option) {
    out += static_cast<char>(kIac);
    out += static_cast<char>(verb);
    out += static_cast<char>(option);
}

bool DoorWill(unsigned char option) {
    return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}

bool ClientMay(unsigned char option) {
    return option == kSuppressGoAhead || option == kBinary || option == kWindowSize ||
           option == kTerminalType;
}

}  // namespace

std::string TelnetEscape(std::string_view data) {
    std::string out;
    out.reserve(data.size() + 8);
    for (char c : data) {
        out += c;
        if (static_cast<unsigned char>(c) == kIac) out += c;
    }
    return out;
}

void TelnetFilter::Ask(std::array<Q, 256>& side, unsigned char verb, unsigned char option,
                       std::string& out) {
    if (side[option] != Q::No) return;
    side[option] = Q::WantYes;
    Command(out, verb, option);
}

std::string TelnetFilter::Opening() {
    std::string out;
    // Character at a time with the door's echo: the client neither echoes nor waits for Enter.
    Ask(us_, kWill, kEcho, out);
    Ask(us_, kWill, kSuppressGoAhead, out);
    Ask(them_, kDo, kSuppressGoAhead, out);
    // CP437 (and UTF-8) bytes above 127 pass unchanged both ways.
    Ask(us_, kWill, kBinary, out);
    Ask(them_, kDo, kBinary, out);
    Ask(them_, kDo, kWindowSize, out);
    Ask(them_, kDo, kTerminalType, out);
    return out;
}

TelnetFilter::Result TelnetFilter::Feed(std::string_view in) {
    Result r;
    if (PassesThrough(in)) {
        r.data.assign(in);
        return r;
    }
    for (char ch : in) {
        auto b = static_cast<unsigned char>(ch);
        if (mode_ == Mode::Watching) {
            Watch(b, r);
        } else {
            Speak(b, r);
        }
    }
    return r;
}

void TelnetFilter::Watch(unsigned char b, Result& r) {
    switch (state_) {
        case State::Iac:
            if (b >= kWill && b <= kDont) {
                verb_ = b;
                state_ = State::Option;
                return;
            }
            // Not a negotiation: the held 255 and this byte are both the caller's.
            r.data += static_cast<char>(kIac);
            r.data += static_cast<char>(b);
            state_ = State::Data;
            return;
        case State::Option:
            // The peer speaks telnet: the door opens, then answers this first command.
            mode_ = Mode::Speaking;
            state_ = State::Data;
            r.replies += Opening();
            Negotiate(verb_, b, r.replies);
            return;
        default:
            if (b == kIac) {
                state_ = State::Iac;
                return;
            }
            r.data += static_cast<char>(b);
            return;
    }
}

void TelnetFilter::Speak(unsigned char b, Result& r) {
    switch (state_) {
        case State::Data:
            if (b == kIac) {
                state_ = State::Iac;
                return;
            }
            if (afterCr_ && (b == '\0' || b == '\n')) {
                afterCr_ = false;
                return;
            }
            afterCr_ = b == '\r';
            r.data += static_cast<char>(b);
            return;
        case State::Iac:
            if (b == kIac) {
                afterCr_ = false;
                r.data += static_cast<char>(b);
                state_ = State::Data;
            } else if (b >= kWill && b <= kDont) {
                verb_ = b;
                state_ = State::Option;
            } else if (b == kSb) {
                sub_.clear();
                state_ = State::Sub;
            } else {
                state_ = State::Data;  // NOP, GA, AYT, BRK and the like: nothing to do
            }
            return;
        case State::Option:
            Negotiate(verb_, b, r.replies);
            state_ = State::Data;
            return;
        case State::Sub:
            if (b == kIac) {
                state_ = State::SubIac;
            } else if (sub_.size() < kMaxSubnegotiation) {
                sub_ += static_cast<char>(b);
            }
            return;
        case State::SubIac:
            // IAC SE ends the subnegotiation; IAC IAC is a 255 inside it.
            if (b == kSe) {
                EndSubnegotiation();
                state_ = State::Data;
                return;
            }
            if (b == kIac && sub_.size() < kMaxSubnegotiation) sub_ += static_cast<char>(b);
            state_ = State::Sub;
            return;
    }
}

void TelnetFilter::EndSubnegotiation() {
    if (sub_.empty()) return;
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(sub_[i]); };
    if (at(0) == kWindowSize && sub_.size() >= 5) {
        columns_ = at(1) << 8 | at(2);
        rows_ = at(3) << 8 | at(4);
    } else if (at(0) == kTerminalType && sub_.size() >= 2 && at(1) == kTypeIs) {
        terminalType_.clear();
        for (std::size_t i = 2; i < sub_.size() && terminalType_.size() < kMaxTerminalType; ++i)
            if (at(i) > 0x20 && at(i) < 0x7f) terminalType_ += sub_[i];
    }
}

void TelnetFilter::Negotiate(unsigned char verb, unsigned char option, std::string& replies) {
    const bool forDoor = verb == kDo || verb == kDont;
    Q& q = forDoor ? us_[option] : them_[option];
    const bool enable = verb == kDo || verb == kWill;
    const unsigned char yes = forDoor ? kWill : kDo;
    const unsigned char no = forDoor ? kWont : kDont;
    if (enable) {
        switch (q) {
            case Q::Yes: return;
            case Q::WantNo: q = Q::No; return;  // our refusal answered by a wish: stays off
            case Q::WantYes: q = Q::Yes; break;  // the answer to the door's own request
            case Q::No:
                if (!(forDoor ? DoorWill(option) : ClientMay(option))) {
                    Command(replies, no, option);
                    return;
                }
                q = Q::Yes;
                Command(replies, yes, option);
                break;
        }
        // The client's terminal type is asked for once the client agrees to tell it.
        if (!forDoor && option == kTerminalType) {
            replies += static_cast<char>(kIac);
            replies += static_cast<char>(kSb);
            replies += static_cast<char>(kTerminalType);
            replies += static_cast<char>(kTypeSend);
            replies += static_cast<char>(kIac);
            replies += static_cast<char>(kSe);
        }
        return;
    }
    switch (q) {
        case Q::No: return;
        case Q::Yes:
            q = Q::No;
            Command(replies, no, option);
            return;
        case Q::WantNo:
        case Q::WantYes: q = Q::No; return;  // a refusal of the door's request: no reply
    }
}

}  // namespace hw
