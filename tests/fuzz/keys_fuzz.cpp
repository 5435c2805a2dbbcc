// keys_fuzz — arbitrary bytes from the sysop's terminal through the key decoder, each at
// its own time. Besides crashes and undefined behaviour it stops on a key that is neither
// one character nor NUL and a scan code, on a "keys ready" answer with no key ready, and on
// an escape sequence still open once its deadline has been reached.
//
// Input: pairs of [byte] [milliseconds to wait before the next byte]; at the end the
// decoder is given its deadline, as the console's wait does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/console/keys.h"
#include "tests/fuzz/fuzz_door.h"

namespace {

void TakeKeys(hw::KeyDecoder& d) {
    while (d.HasKey()) {
        const std::string key = d.PopKey();
        const bool plain = key.size() == 1;
        const bool extended = key.size() == 2 && key[0] == '\0';
        if (!plain && !extended) hw::fuzz::Fail("a key text of another shape");
    }
}

void Check(hw::KeyDecoder& d, hw::KeyDecoder::Match m) {
    if (m == hw::KeyDecoder::Match::Complete && !d.HasKey()) hw::fuzz::Fail("complete without a key");
    TakeKeys(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    hw::KeyDecoder d;
    int64_t now = 1000, lastByte = now;
    for (std::size_t i = 0; i < size; i += 2) {
        if (d.DeadlineMs() >= 0 && now >= d.DeadlineMs()) Check(d, d.Expire(now));
        Check(d, d.Feed(data[i], now));
        lastByte = now;
        if (i + 1 < size) now += data[i + 1];
    }
    d.TakeRedrawRequest();
    if (const int64_t deadline = d.DeadlineMs(); deadline >= 0) {
        if (deadline <= lastByte) hw::fuzz::Fail("a deadline no later than the byte that opened it");
        Check(d, d.Expire(deadline));
        if (d.DeadlineMs() >= 0) hw::fuzz::Fail("an escape sequence still open after its deadline");
    }
    return 0;
}
