// control_codes — the terminal control bytes (ECMA-48) that more than one part of the kit
// writes or reads: the escape byte that begins every sequence, and the colour reset that
// ends the kit's coloured output.
#pragma once

#include <string_view>

namespace hw {

/// ESC, 27: the first byte of every control sequence (ECMA-48 5.3).
inline constexpr char kEsc = '\x1b';
/// SGR 0, all attributes back to the terminal's default (ECMA-48 8.3.117).
inline constexpr std::string_view kColourReset = "\x1b[0m";

}  // namespace hw
