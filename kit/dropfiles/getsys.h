// getsys — chooses the drop-file reader from the end of dropFilePath and runs it; holds
// the one table of formats that PutSys dispatches through as well. Opening a drop file
// goes through OpenDropFile, which ends the door when the file is not there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Reads the drop file named by rec.dropFilePath. Returns false when the name matches no
/// reader (start-up shows the configuration error).
bool GetSys(Door& door);

/// Ends the door through the error trap (53, location) with the local message when the
/// drop file does not exist; returns the real path on disk otherwise.
std::string OpenDropFile(Door& door, std::string_view path, int16_t location);

/// The drop-file path to open: configuration line 1 as written (markers replaced, letter
/// case kept), or dropFilePath when start-up left none. Linux names are case-sensitive,
/// so the upper-cased dropFilePath only chooses the reader and is what the record shows.
std::string DropPathToOpen(const Door& door);

/// How a format is recognised by the end of the upper-cased drop-file path: the path ends
/// with text, or (window > 0) its last window characters contain text.
struct NameTest {
    std::string_view text;
    std::size_t window{0};
    bool Matches(std::string_view upperPath) const;
};
constexpr NameTest EndsWith(std::string_view text) { return {text, 0}; }
constexpr NameTest TailContains(std::string_view text, std::size_t window) { return {text, window}; }
/// A kind that no file name selects.
constexpr NameTest NoName() { return {}; }

/// One row of the table of formats. read fills the record (dropFileKind is set before it
/// runs); write puts the record back, nullptr when the kind writes nothing.
struct DropFormat {
    NameTest name;
    DropFileKind kind;
    void (*read)(Door&);
    void (*write)(Door&);
};

/// The row whose name test the upper-cased path passes first, nullptr when none does.
const DropFormat* DropFormatForPath(std::string_view upperPath);
/// The row of a dropFileKind code, nullptr for a code the table does not know.
const DropFormat* DropFormatOfKind(int16_t kind);

}  // namespace hw
