// detect_graphics — the terminal probes. Sends the probes, waits through WaitSeconds and reads
// what came back; shows nothing on either screen (the charset probe's character is erased).
#include "kit/display/detect_graphics.h"

#include <charconv>

#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/serial/caller_terminal.h"
#include "kit/serial/serial.h"

namespace hw {

namespace {
constexpr std::string_view kReportRequest = "\x1b[6n";
// U+00E9 in UTF-8: one character on a UTF-8 terminal, two CP437 glyphs on a PC one.
constexpr std::string_view kTwoByteCharacter = "\xc3\xa9";
}  // namespace

std::vector<std::pair<int, int>> CursorReports(std::string_view answer) {
    std::vector<std::pair<int, int>> reports;
    for (std::size_t at = answer.find("\x1b["); at != std::string_view::npos;
         at = answer.find("\x1b[", at + 1)) {
        const char* p = answer.data() + at + 2;
        const char* end = answer.data() + answer.size();
        int row = 0, col = 0;
        auto [afterRow, e1] = std::from_chars(p, end, row);
        if (e1 != std::errc{} || afterRow == end || *afterRow != ';') continue;
        auto [afterCol, e2] = std::from_chars(afterRow + 1, end, col);
        if (e2 != std::errc{} || afterCol == end || *afterCol != 'R') continue;
        reports.emplace_back(row, col);
    }
    return reports;
}

bool CallerCharsetIsUtf8(const std::vector<std::pair<int, int>>& reports) {
    if (reports.size() < 2) return false;
    const auto [row1, col1] = reports[0];
    const auto [row2, col2] = reports[1];
    return row1 == row2 && col2 - col1 == 1;
}

void DetectGraphics(Door& door) {
    Guard(door, [&] {
        CallerRecord& r = door.rec;
        if (r.localMode) {
            r.ansiTerminal = -1;
            return;
        }
        if (r.ripProbe != 0) {
            SerialPurgeInput(door);
            r.ripAnswer.clear();
            SerialWrite(door, "\x1b[!");
            WaitSeconds(door, 1);
            while (SerialDataWaiting(door)) r.ripAnswer += static_cast<char>(SerialReadByte(door));
            if (Upper(r.ripAnswer).find("RIP") != std::string::npos) r.ripTerminal = 1;
        }
        const bool probeCharset = CharsetLeftToProbe(door);
        std::size_t asked = 0, answered = 0;
        std::vector<std::pair<int, int>> charsetReports;
        for (int attempt = 0; attempt < 2; ++attempt) {
            SerialPurgeInput(door);
            std::string probe(kReportRequest);
            if (attempt == 0 && probeCharset) probe.append(kTwoByteCharacter).append(kReportRequest);
            SerialWrite(door, probe);
            asked += attempt == 0 && probeCharset ? 2 : 1;
            WaitSeconds(door, 2);
            std::string answer;
            while (SerialDataWaiting(door)) answer += static_cast<char>(SerialReadByte(door));
            const auto reports = CursorReports(answer);
            answered += reports.size();
            if (attempt == 0 && probeCharset) charsetReports = reports;
            // The first "[" of any answer decides ANSI, a whole report or not.
            if (answer.find('[') != std::string::npos) {
                r.ansiTerminal = -1;
                SerialPurgeInput(door);
                break;
            }
        }
        if (asked > answered) door.line.ExpectLateCursorReports(static_cast<int>(asked - answered));
        if (probeCharset) {
            if (!charsetReports.empty()) {
                // Back to where the character was drawn, and the line from there cleared.
                const auto [row, col] = charsetReports[0];
                SerialWrite(door, "\x1b[" + Digits(row) + ";" + Digits(col) + "H\x1b[K");
            }
            door.line.SetCallerUtf8(CallerCharsetIsUtf8(charsetReports));
        }
        NoteCallerTerminal(door);
    });
}

}  // namespace hw
