// display — the colour-code text writer: SetColor, DisplayText, StripCodes, NewLines,
// ClearScreen and SendAnsiMusic. Each call reaches the caller's line in one write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// ANSI sequences for a PC foreground and background colour.
void SetColor(const Door& door, int16_t fg, int16_t bg, std::string& fgSeq, std::string& bgSeq);
/// fgSeq + bgSeq.
std::string ColorSequence(const Door& door, int16_t fg, int16_t bg);

/// Writes text to the caller and the local screen. With caseMode 1/-1 the converted text is
/// written back into text.
void DisplayText(Door& door, std::string& text, int16_t fg, int16_t bg, int16_t blink,
                 int16_t beep, int16_t row, int16_t col, int16_t newline, int16_t centre,
                 int16_t caseMode, int16_t codes);
/// The same for a text the caller does not need back.
void DisplayText(Door& door, std::string_view text, int16_t fg, int16_t bg, int16_t blink,
                 int16_t beep, int16_t row, int16_t col, int16_t newline, int16_t centre,
                 int16_t caseMode, int16_t codes);

/// DisplayText's settings by name, for new doors: DisplayText(door, "Hi", {.fg = 14,
/// .newline = 1}). The members keep the classic argument order, which designated
/// initializers must follow; a member left out is 0, except fg, which is bright white.
struct DisplayTextOptions {
    int16_t fg = 15;
    int16_t bg = 0;
    int16_t blink = 0;
    int16_t beep = 0;
    int16_t row = 0;
    int16_t col = 0;
    int16_t newline = 0;
    int16_t centre = 0;
    int16_t caseMode = 0;
    int16_t codes = 0;
};

/// The classic DisplayText with the settings by name; the same call in every respect.
void DisplayText(Door& door, std::string& text, const DisplayTextOptions& options);
void DisplayText(Door& door, std::string_view text, const DisplayTextOptions& options = {});

namespace detail {
/// DisplayText(door, text, {.fg = fg, .bg = bg}) in every respect, for the kit's most
/// frequent piece, a typed key's echo: with the other settings known to be 0, none of them
/// is tested.
void DisplayInColour(Door& door, std::string_view text, int16_t fg, int16_t bg);
}  // namespace detail

/// Where DisplayLiteral writes; a member left out is 0 (the kit's cursor, no line end).
struct DisplayLiteralOptions {
    int16_t row = 0;
    int16_t col = 0;
    int16_t newline = 0;
};

/// Writes a caller's own text (a name, a typed line, another node's message) exactly as it
/// is, in the colours of the last DisplayText: nothing in it is a colour code ("Al^Bob@x"
/// shows as typed), and a control character shows as "?" instead of acting on a screen.
void DisplayLiteral(Door& door, std::string_view text, const DisplayLiteralOptions& options = {});

/// Removes prefixed colour codes from a plain copy, from 1-based position start on.
void StripCodes(std::string& text, int start);

/// count line ends on both screens, keeping cursorRow within 1-23.
void NewLines(Door& door, int16_t count);

/// Clears both screens; bg is folded into 0-7 and written back.
void ClearScreen(Door& door, int16_t& bg);

/// ESC "[M" + music + byte 14 to the caller in one write.
void SendAnsiMusic(Door& door, std::string_view music);

}  // namespace hw
