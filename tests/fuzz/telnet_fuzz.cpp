// telnet_fuzz — arbitrary bytes from a caller through the line's byte rules: the telnet
// filter (speaking and watching) and the UTF-8 charset both ways. Besides crashes and
// undefined behaviour it stops on a stream that comes out differently when it arrives in two
// reads instead of one, on a reply that is not a whole option answer, on more data out than
// came in, on escaped data without a CR that does not come back as it was, and on a read the
// filter lets through whole that its byte rules would have changed.
//
// Input: [split point in 256ths] [bytes].
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/serial/caller_charset.h"
#include "kit/serial/telnet.h"
#include "tests/fuzz/fuzz_door.h"

namespace {

// Replies are whole commands: IAC, a verb and an option, or the terminal-type request.
bool WholeReplies(std::string_view r) {
    namespace t = hw::telnet;
    static constexpr std::string_view kTypeSend = "\xff\xfa\x18\x01\xff\xf0";
    while (!r.empty()) {
        if (r.starts_with(kTypeSend)) {
            r.remove_prefix(kTypeSend.size());
            continue;
        }
        if (r.size() < 3 || static_cast<unsigned char>(r[0]) != t::kIac) return false;
        const auto verb = static_cast<unsigned char>(r[1]);
        if (verb != t::kWill && verb != t::kWont && verb != t::kDo && verb != t::kDont) return false;
        r.remove_prefix(3);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = bytes.size() * data[0] / 256;

    hw::TelnetFilter whole;
    const hw::TelnetFilter::Result all = whole.Feed(bytes);
    hw::TelnetFilter pieces;
    hw::TelnetFilter::Result first = pieces.Feed(bytes.substr(0, split));
    const hw::TelnetFilter::Result second = pieces.Feed(bytes.substr(split));
    if (all.data != first.data + second.data || all.replies != first.replies + second.replies)
        hw::fuzz::Fail("a split read filters differently");
    if (!WholeReplies(all.replies)) hw::fuzz::Fail("a reply that is not IAC, a verb and an option");
    if (all.data.size() > bytes.size()) hw::fuzz::Fail("more data out than in");

    if (bytes.find('\r') == std::string_view::npos) {
        hw::TelnetFilter fresh;
        const hw::TelnetFilter::Result back = fresh.Feed(hw::TelnetEscape(bytes));
        if (back.data != bytes || !back.replies.empty())
            hw::fuzz::Fail("escaped data does not come back as it was");
    }

    hw::TelnetFilter watchWhole(hw::TelnetFilter::Mode::Watching);
    const hw::TelnetFilter::Result watched = watchWhole.Feed(bytes);
    hw::TelnetFilter watchPieces(hw::TelnetFilter::Mode::Watching);
    first = watchPieces.Feed(bytes.substr(0, split));
    const hw::TelnetFilter::Result watchedSecond = watchPieces.Feed(bytes.substr(split));
    if (watched.data != first.data + watchedSecond.data || watched.replies != first.replies + watchedSecond.replies)
        hw::fuzz::Fail("a split read is watched differently");
    if (!watchWhole.speaking() && !watched.replies.empty()) hw::fuzz::Fail("a reply while only watching");

    // A read the filter lets pass whole is what the byte rules make of it: behind an IAC NOP
    // (dropped when speaking, two data bytes when watching) every byte goes through them.
    for (const auto mode : {hw::TelnetFilter::Mode::Speaking, hw::TelnetFilter::Mode::Watching}) {
        if (!hw::TelnetFilter(mode).PassesThrough(bytes)) continue;
        const std::string nop = "\xff\xf1";
        const hw::TelnetFilter::Result r = hw::TelnetFilter(mode).Feed(std::string(bytes) + nop);
        const std::string want = std::string(bytes) + (mode == hw::TelnetFilter::Mode::Watching ? nop : "");
        if (r.data != want || !r.replies.empty()) hw::fuzz::Fail("a read let through whole differs from its bytes' rules");
    }

    std::string decodedWhole, decodedPieces, encodedWhole, encodedPieces;
    hw::Utf8Decoder d1, d2;
    d1.Decode(bytes, decodedWhole);
    d2.Decode(bytes.substr(0, split), decodedPieces);
    d2.Decode(bytes.substr(split), decodedPieces);
    if (decodedWhole != decodedPieces)
        hw::fuzz::Fail("UTF-8 split across reads reads differently");
    if (decodedWhole.size() > bytes.size()) hw::fuzz::Fail("more CP437 out than UTF-8 in");
    hw::Utf8Encoder e1, e2;
    e1.Encode(bytes, encodedWhole);
    e2.Encode(bytes.substr(0, split), encodedPieces);
    e2.Encode(bytes.substr(split), encodedPieces);
    if (encodedWhole != encodedPieces) hw::fuzz::Fail("a split write encodes differently");
    return 0;
}
