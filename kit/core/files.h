// files — how the kit finds and replaces files on a case-sensitive file system. A name is
// tried as given, then by a case-insensitive match of its last component in its directory
// (BBSes write both DOOR.SYS and door.sys). Replacement never leaves a half-written file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hw {

/// The path as given when it exists, else the one entry of its directory whose name equals
/// the last component ignoring ASCII letter case (the first in directory order when several
/// do), else nullopt.
std::optional<std::string> FindFile(std::string_view path);

/// FindFile, or the path as given when nothing matches (so that opening it reports ENOENT).
std::string ResolvePath(std::string_view path);

/// Reads a whole file; RuntimeError with the mapped errno number (53 when missing) at location.
std::string ReadWholeFile(std::string_view path, int16_t location);
/// The same for at most maxBytes from the start of the file: a file of which only the start
/// matters is never read (or held) whole, however large it is or however long it goes on.
std::string ReadFileHead(std::string_view path, std::size_t maxBytes, int16_t location);

/// Replaces path with bytes: a new file beside it, written and fsynced, given the old file's
/// permissions, then renamed over it. On failure the old file stays whole and RuntimeError
/// (mapped errno: 61 disk full, 70 permission denied, ...) is raised at location.
void ReplaceFile(std::string_view path, std::string_view bytes, int16_t location);

}  // namespace hw
