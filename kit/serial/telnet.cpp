// telnet — see the header.
#include "kit/serial/telnet.h"

namespace hw {

using namespace telnet;

std::string TelnetEscape(std::string_view data) {
    std::string out;
    out.reserve(data.size() + 8);
    for (char c : data) {
        out += c;
        if (static_cast<unsigned char>(c) == kIac) out += c;
    }
    return out;
}

TelnetFilter::Result TelnetFilter::Feed(std::string_view in) {
    Result r;
    for (char ch : in) {
        auto b = static_cast<unsigned char>(ch);
        switch (state_) {
            case State::Data:
                if (b == kIac) {
                    state_ = State::Iac;
                    break;
                }
                if (afterCr_ && (b == '\0' || b == '\n')) {
                    afterCr_ = false;
                    break;
                }
                afterCr_ = b == '\r';
                r.data += ch;
                break;
            case State::Iac:
                if (b == kIac) {
                    afterCr_ = false;
                    r.data += ch;
                    state_ = State::Data;
                } else if (b >= kWill && b <= kDont) {
                    verb_ = b;
                    state_ = State::Option;
                } else if (b == kSb) {
                    state_ = State::Sub;
                } else {
                    state_ = State::Data;  // NOP, GA, AYT, BRK and the like: nothing to do
                }
                break;
            case State::Option:
                Negotiate(verb_, b, r.replies);
                state_ = State::Data;
                break;
            case State::Sub:
                if (b == kIac) state_ = State::SubIac;
                break;
            case State::SubIac:
                // IAC SE ends the subnegotiation; IAC IAC is a 255 inside it.
                state_ = b == kSe ? State::Data : State::Sub;
                break;
        }
    }
    return r;
}

void TelnetFilter::Negotiate(unsigned char verb, unsigned char option, std::string& replies) {
    auto reply = [&](unsigned char v) {
        replies += static_cast<char>(kIac);
        replies += static_cast<char>(v);
        replies += static_cast<char>(option);
    };
    bool weWill = option == kEcho || option == kSuppressGoAhead || option == kBinary;
    bool theyMay = option == kSuppressGoAhead || option == kBinary;
    switch (verb) {
        case kDo:
            if (weDo_[option]) return;
            if (weWill) {
                weDo_[option] = true;
                reply(kWill);
            } else {
                reply(kWont);
            }
            return;
        case kDont:
            if (!weDo_[option]) return;
            weDo_[option] = false;
            reply(kWont);
            return;
        case kWill:
            if (theyDo_[option]) return;
            if (theyMay) {
                theyDo_[option] = true;
                reply(kDo);
            } else {
                reply(kDont);
            }
            return;
        case kWont:
            if (!theyDo_[option]) return;
            theyDo_[option] = false;
            reply(kDont);
            return;
        default: return;
    }
}

}  // namespace hw
