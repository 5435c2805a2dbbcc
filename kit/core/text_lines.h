// text_lines — the one way the kit splits a text file into lines: CR LF, LF or CR line ends,
// Ctrl-Z as the end of the text, at most so many lines of at most the kit's longest text.
// Pure text work; opens nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hw {

/// The longest text the kit holds, and so the longest line of a file it reads; a longer one
/// is error 14 (Out of String Space).
inline constexpr std::size_t kMaxTextLength = 32767;

enum class Trimming : uint8_t { Keep = 0, Blanks };

/// The lines of a text file and the line end it was written with.
struct TextLines {
    std::vector<std::string> lines;
    std::string lineEnd{"\r\n"};
};

/// Splits bytes into at most maxLines lines. A line ends at CR (an LF right after it belongs
/// to the same line end) or at a lone LF; a Ctrl-Z ends the text as it does on DOS; a last
/// line without a line end counts when it is not empty. The line end of the file is "\n"
/// when its first line ends in a lone LF, "\r\n" otherwise. With Trimming::Blanks each
/// line loses its leading and trailing blanks. RuntimeError 14 at location for a line
/// longer than kMaxTextLength.
TextLines SplitLines(std::string_view bytes, std::size_t maxLines, Trimming trim, int16_t location);

}  // namespace hw
