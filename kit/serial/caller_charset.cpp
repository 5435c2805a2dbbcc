// caller_charset — see the header.
#include "kit/serial/caller_charset.h"

#include "kit/core/control_codes.h"

namespace hw {

// Every byte below 0x80 goes as it is, so escape sequences and controls pass whole, a run of
// them at a time; a byte above 127 (which inside a sequence can only break it, and the
// terminal ends it there too) is its PC glyph's UTF-8.
void Utf8Encoder::Encode(std::string_view in, std::string& out) {
    out.reserve(out.size() + in.size() + in.size() / 2);
    std::size_t run = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto b = static_cast<uint8_t>(in[i]);
        if (b < 0x80) continue;
        out.append(in.substr(run, i - run));
        out.append(Cp437ToUtf8(b));
        run = i + 1;
    }
    out.append(in.substr(run));
}

void Utf8Decoder::Take(uint8_t b, std::string& out) {
    switch (assembler_.Feed(b)) {
        case Utf8Assembler::Step::More: open_ = true; return;
        case Utf8Assembler::Step::Done: {
            open_ = false;
            const auto code = assembler_.WellFormed() ? CodePointToCp437(assembler_.CodePoint())
                                                      : std::nullopt;
            out += code && *code >= 0x20 && *code != 0x7f ? static_cast<char>(*code) : '?';
            return;
        }
        case Utf8Assembler::Step::NotALead:
            out += b < 0x80 ? static_cast<char>(b) : '?';
            return;
        case Utf8Assembler::Step::Cut:
            // The open sequence ends early: one mark for it, and this byte starts afresh.
            open_ = false;
            out += '?';
            Take(b, out);
            return;
    }
}

void Utf8Decoder::Decode(std::string_view in, std::string& out) {
    // Outside a sequence ASCII is itself: a run of it goes in one append.
    std::size_t i = 0;
    while (i < in.size()) {
        if (!open_) {
            const std::size_t from = i;
            while (i < in.size() && static_cast<uint8_t>(in[i]) < 0x80) ++i;
            out.append(in.substr(from, i - from));
            if (i == in.size()) return;
        }
        Take(static_cast<uint8_t>(in[i++]), out);
    }
}

namespace {

// How much of a cursor report s holds from its start: the whole report's length, 0 when s
// is no report, or -1 when s is a report's beginning that needs more bytes.
int ReportLength(std::string_view s) {
    if (s.empty() || s[0] != kEsc) return 0;
    if (s.size() == 1) return -1;
    if (s[1] != '[') return 0;
    std::size_t i = 2;
    for (int field = 0; field < 2; ++field) {
        const std::size_t digits = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - digits < 5) ++i;
        if (i == s.size()) return -1;
        if (i == digits) return 0;
        if (s[i] != (field == 0 ? ';' : 'R')) return 0;
        ++i;
    }
    return static_cast<int>(i);
}

}  // namespace

void LateReportFilter::Filter(std::string_view in, std::string& out) {
    if (!active() && held_.empty()) {
        out.append(in);
        return;
    }
    std::string bytes = std::move(held_);
    held_.clear();
    bytes.append(in);
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const std::size_t esc = active() ? rest.find(kEsc) : std::string_view::npos;
        if (esc == std::string_view::npos) {
            out.append(rest);
            return;
        }
        out.append(rest.substr(0, esc));
        rest.remove_prefix(esc);
        const int length = ReportLength(rest);
        if (length < 0) {
            held_.assign(rest);
            return;
        }
        if (length == 0) {
            out += rest[0];
            rest.remove_prefix(1);
            continue;
        }
        --expected_;
        rest.remove_prefix(static_cast<std::size_t>(length));
    }
}

void LateReportFilter::Stop(std::string& out) {
    out += held_;
    held_.clear();
    expected_ = 0;
}

}  // namespace hw
