// rlogin_handshake_fuzz — arbitrary bytes from a connection as the door server's rlogin
// handshake, fed in the pieces the input cuts them into. Besides crashes and undefined
// behaviour it stops on a field longer than the bound, on a Complete that took a byte past
// the handshake's last NUL, on pieces that decide differently from the whole, and on the
// LHALL.SRV reader letting anything but its own error escape or naming a board for a
// handshake whose secret is no board's.
//
// Input: [cut: each byte's low bit ends a piece after it] interleaved with the bytes, i.e.
// pairs of [byte] [cut flag]; the text is also read as LHALL.SRV.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/rlogin_handshake.h"
#include "app/server_file.h"
#include "tests/fuzz/fuzz_door.h"

namespace {

using lhall::HandshakeParser;

HandshakeParser::State Whole(std::string_view bytes, lhall::RloginHandshake& out, std::size_t& taken) {
    HandshakeParser p;
    const HandshakeParser::State s = p.Feed(bytes, taken);
    if (s == HandshakeParser::State::Complete) out = p.Result();
    return s;
}

void CheckFields(const lhall::RloginHandshake& h) {
    for (const std::string* f : {&h.clientUser, &h.serverUser})
        if (f->size() > lhall::kMaxHandshakeField || f->find('\0') != std::string::npos)
            hw::fuzz::Fail("a field past its bound or holding a NUL");
    if (h.terminalType.size() + h.speed.size() > lhall::kMaxHandshakeField)
        hw::fuzz::Fail("the terminal field past its bound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string bytes;
    std::string cuts;
    for (std::size_t i = 0; i < size; i += 2) {
        bytes += static_cast<char>(data[i]);
        cuts += (i + 1 < size && (data[i + 1] & 1)) ? '1' : '0';
    }
    lhall::RloginHandshake whole;
    std::size_t wholeTaken = 0;
    const HandshakeParser::State expected = Whole(bytes, whole, wholeTaken);
    if (expected == HandshakeParser::State::Complete) {
        CheckFields(whole);
        if (wholeTaken == 0 || bytes[wholeTaken - 1] != '\0') hw::fuzz::Fail("ended elsewhere than a NUL");
    }

    HandshakeParser pieces;
    HandshakeParser::State state = HandshakeParser::State::More;
    std::size_t taken = 0, start = 0;
    for (std::size_t i = 0; i < bytes.size() && state == HandshakeParser::State::More; ++i) {
        if (cuts[i] != '1' && i + 1 != bytes.size()) continue;
        std::size_t consumed = 0;
        state = pieces.Feed(std::string_view(bytes).substr(start, i + 1 - start), consumed);
        if (consumed > i + 1 - start) hw::fuzz::Fail("took more than it was given");
        taken += consumed;
        start = i + 1;
    }
    if (!bytes.empty() && state != expected) hw::fuzz::Fail("pieces decide otherwise than the whole");
    if (state == HandshakeParser::State::Complete) {
        if (taken != wholeTaken) hw::fuzz::Fail("pieces took another count of bytes");
        const lhall::RloginHandshake h = pieces.Result();
        if (h.clientUser != whole.clientUser || h.serverUser != whole.serverUser ||
            h.terminalType != whole.terminalType || h.speed != whole.speed)
            hw::fuzz::Fail("pieces read other fields");
    }

    try {
        const lhall::ServerFile file = lhall::ParseServerFile(bytes);
        if (expected == HandshakeParser::State::Complete) {
            const auto found = lhall::FindBoard(file, whole);
            if (found) {
                const bool rfc = found->board->order == lhall::SecretOrder::Rfc;
                if ((rfc ? whole.serverUser : whole.clientUser) != found->board->secret)
                    hw::fuzz::Fail("a board named for a secret that is not its own");
            }
        }
    } catch (const lhall::ServerFileError&) {
    }
    return 0;
}
