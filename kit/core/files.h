// files — how the kit finds, reads and replaces files on a case-sensitive file system. A name
// is tried as given, then by a case-insensitive match of its last component in its directory
// (BBSes write both DOOR.SYS and door.sys). Reads never block on a FIFO or device and never
// grow without bound; replacement never leaves a half-written file and follows no planted link.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace hw {

/// The path as given when it exists, else the one entry of its directory whose name equals
/// the last component ignoring ASCII letter case (the first in directory order when several
/// do), else nullopt.
std::optional<std::string> FindFile(std::string_view path);

/// FindFile, or the path as given when nothing matches (so that opening it reports ENOENT).
std::string ResolvePath(std::string_view path);

/// An owned descriptor, closed on every way out.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }
    int get() const { return fd_; }
    /// Closes now: 0, or the errno of a failed close (a late write error of the file system).
    int Close();

private:
    int fd_{-1};
};

/// Writes all of bytes to fd, going on after EINTR: 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes);

/// Opens path with flags (O_RDONLY, O_WRONLY, ...; O_CREAT makes it with mode 0666 less the
/// umask) without waiting, as the open of a FIFO would for its other end, and makes sure it
/// is a regular file. RuntimeError at location: the mapped errno number (53 when missing),
/// 75 (path/file access error) for a directory, FIFO, device or socket.
Fd OpenRegularFile(std::string_view path, int flags, int16_t location);

/// Reads a whole file; RuntimeError with the mapped errno number (53 when missing) at location.
std::string ReadWholeFile(std::string_view path, int16_t location);
/// The same for at most maxBytes from the start of the file: a file of which only the start
/// matters is never read (or held) whole, however large it is or however long it goes on.
std::string ReadFileHead(std::string_view path, std::size_t maxBytes, int16_t location);
/// A whole file that may hold at most maxBytes: a larger one is RuntimeError 14 (out of
/// string space) at location, found before more than maxBytes are held.
std::string ReadBoundedFile(std::string_view path, std::size_t maxBytes, int16_t location);

/// Replaces path with bytes. A link is replaced where it points. The new file is created
/// beside the target under a name no one can guess or plant in advance (never through a
/// link), written, given the old file's owner and group where this process may set them
/// and its permissions, fsynced, closed, then renamed over the target. A target that is no
/// regular file (a device, a FIFO, a directory) is refused with RuntimeError 75. On any
/// failure the old file stays whole and RuntimeError (mapped errno: 61 disk full, 70
/// permission denied, ...) is raised at location.
void ReplaceFile(std::string_view path, std::string_view bytes, int16_t location);

/// Removes what a killed door left of ReplaceFile beside the file at path: temporaries of
/// that file's name whose maker (its process id is in the name) has ended and that are over
/// a minute old. Anything else, and every failure, is left alone.
void RemoveStaleTemporaries(std::string_view path);

/// Removes path and, when it is a directory, all that is in it. A link is removed itself,
/// never followed, at any depth. What cannot be removed stays (its directories with it);
/// nothing is reported. (Kept out of std::filesystem, whose paths bring the C++ library's
/// locale machinery into every program of the kit.)
void RemoveTree(const std::string& path);

}  // namespace hw
