// getsys — the registry of drop-file formats: chooses the reader from the end of
// dropFilePath and runs it; holds the one table of formats that PutSys dispatches through
// as well. The registry includes the formats, never the other way round: a format opens
// its file through open_drop_file.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/command_line.h"
#include "kit/core/door.h"

namespace hw {

/// Reads the drop file named by rec.dropFilePath. Returns false when the name matches no
/// reader (start-up shows the configuration error).
bool GetSys(Door& door);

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
/// The row that reads a drop file named on the command line: the one its name chooses,
/// BBSDEV.DRP's for the file BBSDEV_DRP names; nullptr when none reads it.
const DropFormat* DropFormatForNamedFile(const NamedDropFile& named);
/// The row of a dropFileKind code, nullptr for a code the table does not know.
const DropFormat* DropFormatOfKind(int16_t kind);

}  // namespace hw
