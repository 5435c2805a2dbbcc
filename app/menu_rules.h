// menu_rules — the menu's texts and its reading of an answer: the entry rows, the prompt,
// which entry an answer chooses, and the error handler's messages. Pure: no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lhall {

inline constexpr std::string_view kPrompt = "WHICH?(Q to quit)";
/// A door server's caller asked (xtrn=<n>) for an entry the list does not have.
inline constexpr std::string_view kNoSuchEntry = "THAT DOOR IS NOT ON THIS MENU.";
inline constexpr std::string_view kNoAccess = "YOU DO NOT CURRENTLY HAVE ACCESS TO PRIVATE DOORS.";

/// Row k of the menu: a blank, k in digits, a blank and the title.
std::string MenuRowText(size_t k, std::string_view title);

/// The answer asks to leave: "Q" in either letter case, nothing around it.
bool AsksToQuit(std::string_view answer);

/// The entry (1..count) an answer chooses: its numeric value rounded down. 0 when it
/// chooses none: 0, empty, negative (the prompt's time-out answers "-1"), above count, or
/// too large for any entry number.
size_t ChosenEntry(std::string_view answer, size_t count);

/// The application's error messages for the local screen, one text per line: 53 names the
/// missing file, 52 and 64 the bad name, 14 a file past the size bound, 75 one that is no
/// regular file; any other number asks for a report.
std::vector<std::string> ApplicationErrorLines(int16_t number, std::string_view currentFile);

}  // namespace lhall
