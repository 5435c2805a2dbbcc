// screen_fuzz — arbitrary bytes through the local screen model's ANSI interpreter. Besides
// crashes and undefined behaviour it stops on a cursor or window outside the screen, and on
// a byte stream that draws differently when it arrives in two writes instead of one (the
// parser keeps its state between writes, so any split must give the same screen), and on
// the writer's one step (WriteAt) that does other than its cursor move, write and attribute
// would, from the state the bytes left; and on the same step told what its colour sequence
// sets (WriteInColourAt) that draws other than the bytes do, for a colour of the writer's
// and the input's last bytes as its text, from that state too.
//
// Input: [mode byte: bit 0 UTF-8 input, bits 1-7 the split point in 128ths] [bytes].
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/console/text_screen.h"
#include "kit/core/console.h"
#include "tests/fuzz/fuzz_door.h"

namespace {

void CheckBounds(const hw::TextScreen& s) {
    if (s.CursorRow() < 1 || s.CursorRow() > hw::kScreenRows || s.CursorCol() < 1 ||
        s.CursorCol() > hw::kScreenCols)
        hw::fuzz::Fail("cursor off the screen");
    if (s.WindowTop() < 1 || s.WindowBottom() > hw::kScreenRows || s.WindowTop() > s.WindowBottom())
        hw::fuzz::Fail("scrolling window off the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const hw::ScreenInput input = (data[0] & 1) ? hw::ScreenInput::Utf8 : hw::ScreenInput::Cp437;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = bytes.size() * (data[0] >> 1) / 128;

    hw::TextScreen whole, pieces;
    whole.SetInput(input);
    pieces.SetInput(input);
    whole.Write(bytes);
    pieces.Write(bytes.substr(0, split));
    CheckBounds(pieces);
    pieces.Write(bytes.substr(split));
    CheckBounds(whole);
    if (!whole.SameView(pieces) || whole.Attr() != pieces.Attr() || whole.Bells() != pieces.Bells())
        hw::fuzz::Fail("a split write draws another screen");

    hw::TextScreen byStep = whole, byCalls = whole;
    const int row = static_cast<int>(split % 27), col = static_cast<int>(split % 82);  // 0 and past the edge too
    const auto attr = static_cast<uint8_t>(data[0]);
    byStep.WriteAt(row, col, bytes, attr);
    byCalls.SetCursor(row, col);
    byCalls.Write(bytes);
    byCalls.SetAttr(attr);
    if (!byStep.SameView(byCalls) || byStep.Attr() != byCalls.Attr() || byStep.Bells() != byCalls.Bells())
        hw::fuzz::Fail("the writer's one step draws another screen than its three calls");

    // The writer's colour sequence for a PC colour fg (0-15) on bg (0-7), and what it sets.
    const int fg = data[0] & 15, bg = (data[0] >> 4) & 7;
    std::string piece = "\x1b[";
    piece += fg >= 8 ? "1;3" : "0;3";
    piece += static_cast<char>('0' + hw::kAnsiFromPc[fg & 7]);
    piece += ";4";
    piece += static_cast<char>('0' + hw::kAnsiFromPc[bg]);
    piece += 'm';
    const std::string_view text = bytes.substr(bytes.size() - std::min<std::size_t>(bytes.size(), split % 4));
    piece += text;
    hw::TextScreen told = whole, written = whole;
    told.WriteInColourAt({.row = row,
                          .col = col,
                          .bytes = piece,
                          .textSize = text.size(),
                          .textAttr = hw::PcAttr(fg, bg),
                          .attr = attr});
    written.WriteAt(row, col, piece, attr);
    if (!told.SameView(written) || told.Attr() != written.Attr() || told.Bells() != written.Bells())
        hw::fuzz::Fail("the writer's piece in one colour draws another screen than its bytes");
    // What comes next is read alike: the step left the parser where the bytes leave it.
    told.Write(bytes.substr(0, split));
    written.Write(bytes.substr(0, split));
    if (!told.SameView(written) || told.Attr() != written.Attr())
        hw::fuzz::Fail("the writer's piece in one colour leaves another state than its bytes");
    return 0;
}
