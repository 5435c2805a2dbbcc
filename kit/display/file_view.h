// file_view — shows files from disk to the caller and the sysop: text files page by page
// (ANSI screens that move the cursor go out in one piece) and raw files in 256-byte blocks.
// Files are opened by the names the door gives, with the kit's case-insensitive lookup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door.h"

namespace hw {

/// Shows a text file. name is trimmed of blanks and the trimmed name written back.
/// pauseAtEnd 1: PressEnter afterwards. mode 1: clear the screen first; mode 2: lines go
/// through DisplayText at the kit's cursor; other: plain lines (NUL and CR LF to the caller).
/// Pauses with ContinueOrExit every 21 lines; "E" stops the listing.
void ShowTextFile(Door& door, std::string& name, int16_t pauseAtEnd, int16_t mode);
void ShowTextFile(Door& door, std::string_view name, int16_t pauseAtEnd, int16_t mode);

/// Sends a file's bytes unchanged in 256-byte blocks on the 25-row local window. name is
/// trimmed and written back. after 1: PressEnter; after 2: wait for Q, X or a blank from the
/// caller or any local key. mode 0: those keys (any local key) also break off the sending.
void SendRawFile(Door& door, std::string& name, int16_t after, int16_t mode);
void SendRawFile(Door& door, std::string_view name, int16_t after, int16_t mode);

/// True when name (as given, or with its last component in another letter case) is a file
/// that can be opened for reading; an empty name or a directory is not.
bool FileExists(std::string_view name);

/// The lines of a text file's bytes without their line ends (CR LF, LF or CR); a last line
/// without a line end counts, and a DOS end-of-file mark (byte 26) ends the text.
std::vector<std::string> TextFileLines(std::string_view bytes);

}  // namespace hw
