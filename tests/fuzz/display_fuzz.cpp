// display_fuzz — arbitrary text and settings through the colour-code writer (DisplayText),
// to a connected caller and the local screen. Besides crashes and undefined behaviour it
// stops on a cursor left outside rows 1-23 or columns 1-80, on output to the line in local
// mode, and on a plain terminal that gets other than the text itself when codes, case
// conversion and the line end are off. Text in one colour takes the writer's short way; the
// same call with colour codes on, for a text they find nothing in, takes the long way: the
// two must give the same bytes, the same cursor and the same local screen. The entry a key's
// echo takes (detail::DisplayInColour) must be DisplayText with fg and bg alone in every
// respect, in exact and compact output, twice in a row.
//
// Input: [flags: bit 0 ANSI terminal, 1 ANSI colour, 2 local mode, 3 local display, 4 codes,
// 5 blink, 6 beep, 7 line end] [fg] [bg] [row] [col] [bits 0-1 centre, 2-3 case mode,
// 4 compact output for the echo's entry] [text]; fg, bg, row and col are signed bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/display/display.h"
#include "tests/fuzz/fuzz_door.h"

namespace {

constexpr std::size_t kHeader = 6;

int16_t Signed(uint8_t b) { return static_cast<int16_t>(static_cast<int8_t>(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < kHeader) return 0;
    const uint8_t flags = data[0];
    auto bit = [&](int n) -> int16_t { return (flags >> n) & 1 ? -1 : 0; };
    const int16_t fg = Signed(data[1]), bg = Signed(data[2]), row = Signed(data[3]),
                  col = Signed(data[4]);
    const int16_t centre = static_cast<int16_t>((data[5] & 3) - 1);
    const int16_t caseMode = static_cast<int16_t>(((data[5] >> 2) & 3) - 1);
    const int16_t codes = bit(4), blink = bit(5), beep = bit(6), newline = bit(7);
    std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);

    auto ready = [&](hw::fuzz::FuzzDoor& d) {
        int16_t word = 0;
        d.line.Open(1, word, false);
        hw::CallerRecord& r = d.door.rec;
        r.ansiTerminal = bit(0);
        r.ansiMode = bit(1);
        r.localMode = bit(2);
        r.localDisplay = bit(3);
        r.cursorRow = 1;
        r.cursorCol = 1;
    };
    hw::fuzz::FuzzDoor d;
    ready(d);
    hw::CallerRecord& r = d.door.rec;

    const std::string given = text;
    if (!hw::fuzz::Returns([&] {
            hw::DisplayText(d.door, text, fg, bg, blink, beep, row, col, newline, centre, caseMode,
                            codes);
        }))
        return 0;
    if (r.cursorRow < 1 || r.cursorRow > 23 || r.cursorCol < 1 || r.cursorCol > 80)
        hw::fuzz::Fail("the caller's cursor left the screen");
    if (r.localMode && !d.line.output().empty()) hw::fuzz::Fail("output to the line in local mode");
    if (caseMode != 1 && caseMode != -1 && text != given) hw::fuzz::Fail("the text changed without a case mode");
    if (!r.localMode && !r.ansiTerminal && !codes && caseMode == 0 && !newline) {
        const std::string want = given + (beep ? "\a" : "");
        if (d.line.output() != want) hw::fuzz::Fail("a plain terminal got other than the text");
    }
    if (!codes && !blink && given.find_first_of("*%@^|{}~`") == std::string::npos) {
        hw::fuzz::FuzzDoor longWay;
        ready(longWay);
        std::string same = given;
        if (!hw::fuzz::Returns([&] {
                hw::DisplayText(longWay.door, same, fg, bg, 0, beep, row, col, newline, centre,
                                caseMode, -1);
            }))
            hw::fuzz::Fail("the long way ended the door where the short way did not");
        const hw::CallerRecord& l = longWay.door.rec;
        if (longWay.line.output() != d.line.output()) hw::fuzz::Fail("the two ways sent other bytes");
        if (l.cursorRow != r.cursorRow || l.cursorCol != r.cursorCol || same != text)
            hw::fuzz::Fail("the two ways left another cursor or text");
        bool sameScreen = longWay.console.Attr() == d.console.Attr();
        for (int i = 0; i < hw::kScreenCells; ++i) sameScreen = sameScreen && longWay.console.Cell(i) == d.console.Cell(i);
        if (!sameScreen) hw::fuzz::Fail("the two ways drew another local screen");
    }

    // The echo's entry against DisplayText, from the input's row and column as the kit's
    // cursor (one off the screen too).
    hw::fuzz::FuzzDoor byEntry, byText;
    for (hw::fuzz::FuzzDoor* e : {&byEntry, &byText}) {
        ready(*e);
        e->door.callerScreen.compact = (data[5] & 0x10) != 0;
        e->door.rec.cursorRow = row;
        e->door.rec.cursorCol = col;
    }
    const bool entryReturns = hw::fuzz::Returns([&] {
        for (int i = 0; i < 2; ++i) hw::detail::DisplayInColour(byEntry.door, given, fg, bg);
    });
    const bool textReturns = hw::fuzz::Returns([&] {
        for (int i = 0; i < 2; ++i) hw::DisplayText(byText.door, std::string_view(given), {.fg = fg, .bg = bg});
    });
    if (entryReturns != textReturns) hw::fuzz::Fail("the echo's entry ended the door where DisplayText did not");
    const hw::CallerRecord& e = byEntry.door.rec;
    const hw::CallerRecord& t = byText.door.rec;
    if (byEntry.line.output() != byText.line.output()) hw::fuzz::Fail("the echo's entry sent other bytes");
    if (e.cursorRow != t.cursorRow || e.cursorCol != t.cursorCol || e.rawNextWrite != t.rawNextWrite ||
        byEntry.door.lastTextColours.fg != byText.door.lastTextColours.fg ||
        byEntry.door.lastTextColours.bg != byText.door.lastTextColours.bg ||
        byEntry.door.lastTextColours.blink != byText.door.lastTextColours.blink)
        hw::fuzz::Fail("the echo's entry left another cursor or colour");
    bool sameScreen = byEntry.console.Attr() == byText.console.Attr() &&
                      byEntry.console.CursorRow() == byText.console.CursorRow() &&
                      byEntry.console.CursorCol() == byText.console.CursorCol();
    for (int i = 0; i < hw::kScreenCells; ++i) sameScreen = sameScreen && byEntry.console.Cell(i) == byText.console.Cell(i);
    if (!sameScreen) hw::fuzz::Fail("the echo's entry drew another local screen");
    return 0;
}
