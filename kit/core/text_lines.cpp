// text_lines — splitting a text into lines.
#include "kit/core/text_lines.h"

#include "kit/core/errors.h"
#include "kit/core/numbers.h"

namespace hw {

TextLines SplitLines(std::string_view bytes, std::size_t maxLines, Trimming trim,
                     int16_t location) {
    TextLines out;
    bool lineEndSeen = false;
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    // Input past maxLines is never scanned, so an overlong line there raises no error.
    while (out.lines.size() < maxLines && i < n) {
        std::size_t j = i;
        while (j < n && bytes[j] != '\r' && bytes[j] != '\n' && bytes[j] != '\x1a') ++j;
        // Measured before trimming, so blanks count toward the limit.
        if (j - i > kMaxTextLength) throw RuntimeError(err::kOutOfStringSpace, location);
        std::string_view line = bytes.substr(i, j - i);
        std::string stored = trim == Trimming::Blanks ? Trim(line) : std::string(line);
        if (j == n || bytes[j] == '\x1a') {
            // Tests the untrimmed line: under Trimming::Blanks a last line of three spaces is
            // still stored, as an empty string.
            if (!line.empty()) out.lines.push_back(std::move(stored));
            break;
        }
        out.lines.push_back(std::move(stored));
        bool lone = bytes[j] == '\n';
        ++j;
        // A CR takes just one LF with it: "a\r\n\nb" gives "a", "" and "b".
        if (!lone && j < n && bytes[j] == '\n') ++j;
        if (!lineEndSeen) out.lineEnd = lone ? "\n" : "\r\n";
        lineEndSeen = true;
        i = j;
    }
    return out;
}

}  // namespace hw
