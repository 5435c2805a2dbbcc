// line_fuzz — a caller's arbitrary bytes through the real line's input path: a StreamLine on
// one end of a socket pair, with telnet on, off or watching and the caller's charset CP437
// or UTF-8, read the way the kit reads it (DataWaiting and ReadByte, or the waiting loop's
// LookForInput) while the bytes arrive in pieces. Besides crashes and undefined behaviour it stops on keys that differ from what the
// line's byte rules make of the whole stream at once (so nothing is lost, doubled or
// reordered between reads, the buffer's front dropped as it is consumed), and on a live
// caller taken for gone.
//
// Input: [settings: bits 0-1 telnet, bit 2 UTF-8, bit 3 LookForInput] [piece size] [bytes].
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/serial/caller_charset.h"
#include "kit/serial/descriptor_line.h"
#include "kit/serial/telnet.h"
#include "tests/fuzz/fuzz_door.h"
#include "tests/support/manual_clock.h"

namespace {

// The caller's end: takes what the line sends (the door's negotiation and replies), so the
// line never stalls on it.
void Drain(int fd) {
    char buf[4096];
    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1 << 16)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t piece = 1 + data[1] * 16u;
    hw::CallerLineSettings settings;
    switch (data[0] & 3) {
        case 0: settings.telnet = hw::TelnetSetting::Off; break;
        case 1: settings.telnet = hw::TelnetSetting::On; break;
        default: settings.telnet = hw::TelnetSetting::Auto; break;  // a UNIX socket: watching
    }
    const bool utf8 = data[0] & 4;
    const bool looks = data[0] & 8;
    settings.charset = utf8 ? hw::CharsetSetting::Utf8 : hw::CharsetSetting::Cp437;

    // What the byte rules make of the whole stream.
    std::string expected;
    if (settings.telnet == hw::TelnetSetting::Off) {
        expected.assign(bytes);
    } else {
        const bool speaking = settings.telnet == hw::TelnetSetting::On;
        hw::TelnetFilter filter(speaking ? hw::TelnetFilter::Mode::Speaking : hw::TelnetFilter::Mode::Watching);
        if (speaking) (void)filter.Opening();  // as the line opens
        expected = filter.Feed(bytes).data;
    }
    if (utf8) {
        std::string decoded;
        hw::Utf8Decoder decoder;
        decoder.Decode(expected, decoded);
        expected = std::move(decoded);
    }

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) hw::fuzz::Fail("socketpair");
    std::string keys;
    {
        hw::test::ManualClock clock;
        hw::DescriptorLine line(clock, pair[1], pair[1]);
        line.UseSettings(settings);
        int16_t word = 0;
        if (!line.Open(1, word, true)) hw::fuzz::Fail("the line does not open");
        std::size_t sent = 0;
        while (keys.size() < expected.size() || sent < bytes.size()) {
            if (sent < bytes.size()) {
                const std::string_view next = bytes.substr(sent, piece);
                const ssize_t n = ::send(pair[0], next.data(), next.size(), MSG_DONTWAIT);
                if (n > 0) sent += static_cast<std::size_t>(n);
            }
            Drain(pair[0]);
            clock.Advance(hw::StreamLine::kLookTrustMs);  // what the last look found is old now
            // Some keys are read now, the rest after more has come, as a door's loop does.
            if (looks) {
                for (std::size_t k = 0; k < piece; ++k) {
                    const hw::SerialPort::InputLook look = line.LookForInput();
                    if (look.carrierLost) hw::fuzz::Fail("a live caller counted as gone");
                    if (look.byte < 0) {
                        if (look.more) hw::fuzz::Fail("no byte, and more said to be waiting");
                        break;
                    }
                    keys += static_cast<char>(look.byte);
                    if (!look.more) break;  // the loop waits now
                }
            } else {
                for (std::size_t k = 0; k < piece && line.DataWaiting(); ++k) {
                    const int b = line.ReadByte();
                    if (b < 0) hw::fuzz::Fail("DataWaiting said a byte was there, ReadByte found none");
                    keys += static_cast<char>(b);
                }
            }
            if (line.TakeCarrierNotice()) hw::fuzz::Fail("a live caller counted as gone");
            if (sent == bytes.size() && keys.size() < expected.size() && !line.DataWaiting()) {
                clock.Advance(hw::StreamLine::kLookTrustMs);
                if (!line.DataWaiting()) break;  // nothing more comes: the check below tells
            }
        }
        clock.Advance(hw::StreamLine::kLookTrustMs);
        if (keys.size() == expected.size() && line.DataWaiting()) hw::fuzz::Fail("keys the stream did not hold");
    }
    ::close(pair[0]);
    ::close(pair[1]);
    if (keys != expected) hw::fuzz::Fail("the line's keys differ from the stream's");
    return 0;
}
