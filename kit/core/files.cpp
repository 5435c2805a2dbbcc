// files — file lookup by name or case-insensitive last component, reads that never block
// or grow without bound, and atomic replacement through an exclusive temporary.
#include "kit/core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "kit/core/errors.h"

namespace hw {
namespace {

// A run-time error that names its file, for the trap's second line.
[[noreturn]] void FileError(int16_t number, int16_t location, std::string_view path,
                            std::string_view what) {
    throw RuntimeError(number, location, std::string(path) + ": " + std::string(what));
}
[[noreturn]] void FileErrno(int errnoValue, int16_t location, std::string_view path,
                            std::string_view doing) {
    FileError(ErrorNumberFromErrno(errnoValue), location, path,
              std::string(doing) + " failed: " + std::strerror(errnoValue));
}


// The temporaries of a replacement are named <target>.hwtmp.<pid>.<random>; the process id
// lets a later door tell whether the maker still runs.
constexpr std::string_view kTempMark = ".hwtmp.";
constexpr int kStaleSeconds = 60;

bool Exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

struct DirAndName {
    std::string dir;   ///< "." when the path has no slash
    std::string name;  ///< the last component
};

DirAndName Split(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A BBS may link a node's drop file to where it keeps it: the file the link points to is
// the one replaced, not the link. A dangling link stays as it is.
std::string ReplacementTarget(std::string_view path) {
    std::string target(path);
    struct stat lst {};
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            ::free(real);
        }
    }
    return target;
}

// Six letters and digits from the kernel's random source, so the name cannot be guessed.
std::string RandomSuffix() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Not expected on Linux; the exclusive create still keeps a guessed name harmless.
        timespec t{};
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        for (size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(t.tv_nsec >> (5 * i));
    }
    std::string s;
    for (unsigned char b : bytes) s += kAlphabet[b % (sizeof kAlphabet - 1)];
    return s;
}

// Creates the temporary beside target: exclusively, never through a link, readable by
// nobody else until it has the target's permissions.
Fd CreateTemporary(const std::string& target, std::string& name, int16_t location) {
    const std::string stem = target + std::string(kTempMark) + std::to_string(::getpid()) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + RandomSuffix();
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return Fd(fd);
        if (errno != EEXIST) FileErrno(errno, location, target, "making its new copy");
    }
    FileError(err::kPathFileAccess, location, target, "no free name for its new copy");
}

// Reads from fd until the end or until limit bytes are held.
std::string ReadUpTo(int fd, std::size_t limit, int16_t location, std::string_view path) {
    std::string data;
    char buf[65536];
    while (data.size() < limit) {
        const std::size_t want = std::min(sizeof buf, limit - data.size());
        ssize_t n = ::read(fd, buf, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            FileErrno(errno, location, path, "reading");
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

// The process id in a temporary's name after "<name>.hwtmp.": digits, then the end or a
// dot and letters and digits (earlier versions wrote no suffix); 0 when it is not one.
pid_t MakerOf(std::string_view rest) {
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || pid <= 0) return 0;
    std::string_view tail(end, static_cast<size_t>(rest.data() + rest.size() - end));
    if (tail.empty()) return pid;
    if (tail.size() < 2 || tail[0] != '.') return 0;
    for (char c : tail.substr(1))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return 0;
    return pid;
}

}  // namespace

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

int Fd::Close() {
    if (fd_ < 0) return 0;
    // The descriptor is gone after close() whatever it returns; EINTR is not a failure.
    int rc = ::close(std::exchange(fd_, -1));
    return rc != 0 && errno != EINTR ? errno : 0;
}

std::optional<std::string> FindFile(std::string_view path) {
    std::string given(path);
    if (given.empty()) return std::nullopt;
    if (Exists(given)) return given;
    const DirAndName parts = Split(given);
    if (parts.name.empty()) return std::nullopt;
    DIR* d = ::opendir(parts.dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, parts.name.c_str()) == 0) {
            found = given.substr(0, given.size() - parts.name.size()) + e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string ResolvePath(std::string_view path) {
    auto f = FindFile(path);
    return f ? *f : std::string(path);
}

Fd OpenRegularFile(std::string_view path, int flags, int16_t location) {
    Fd f(::open(std::string(path).c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (f.get() < 0) FileErrno(errno, location, path, "opening");
    struct stat st {};
    if (::fstat(f.get(), &st) != 0) FileErrno(errno, location, path, "opening");
    if (!S_ISREG(st.st_mode))
        FileError(err::kPathFileAccess, location, path, "not a regular file (a directory, FIFO or device)");
    return f;
}

std::string ReadWholeFile(std::string_view path, int16_t location) {
    return ReadFileHead(path, std::string::npos, location);
}

std::string ReadFileHead(std::string_view path, std::size_t maxBytes, int16_t location) {
    Fd f = OpenRegularFile(path, O_RDONLY, location);
    return ReadUpTo(f.get(), maxBytes, location, path);
}

std::string ReadBoundedFile(std::string_view path, std::size_t maxBytes, int16_t location) {
    Fd f = OpenRegularFile(path, O_RDONLY, location);
    struct stat st {};
    const std::string tooLarge = "larger than the " + std::to_string(maxBytes) + " bytes it may hold";
    if (::fstat(f.get(), &st) == 0 && static_cast<std::size_t>(st.st_size) > maxBytes)
        FileError(err::kOutOfStringSpace, location, path, tooLarge);
    // The size may grow while it is read: one byte past the bound tells.
    std::string data = ReadUpTo(f.get(), maxBytes + 1, location, path);
    if (data.size() > maxBytes) FileError(err::kOutOfStringSpace, location, path, tooLarge);
    return data;
}

void ReplaceFile(std::string_view path, std::string_view bytes, int16_t location) {
    const std::string target = ReplacementTarget(path);
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // Renaming over a device (a link to /dev/null) would replace the device itself.
    if (existed && !S_ISREG(old.st_mode))
        FileError(err::kPathFileAccess, location, path, "not a regular file (a directory, FIFO or device)");
    const mode_t mode = existed ? old.st_mode & 07777 : 0644;

    std::string temp;
    Fd f = CreateTemporary(target, temp, location);
    int saved = WriteAll(f.get(), bytes);
    // A door run as another user may not give the file away; the BBS's file then belongs
    // to the door's user, as any file it writes does.
    if (saved == 0 && existed && ::fchown(f.get(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
        saved = errno;
    // After the owner: a change of owner clears the set-id bits.
    if (saved == 0 && ::fchmod(f.get(), mode) != 0) saved = errno;
    if (saved == 0 && ::fsync(f.get()) != 0) saved = errno;
    if (int closed = f.Close(); saved == 0) saved = closed;
    if (saved == 0 && ::rename(temp.c_str(), target.c_str()) != 0) saved = errno;
    if (saved != 0) {
        ::unlink(temp.c_str());
        FileErrno(saved, location, path, "writing (the old file is kept)");
    }
}

void RemoveStaleTemporaries(std::string_view path) {
    const DirAndName parts = Split(ReplacementTarget(path));
    if (parts.name.empty()) return;
    const std::string prefix = parts.name + std::string(kTempMark);
    DIR* d = ::opendir(parts.dir.c_str());
    if (!d) return;
    const time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (!entry.starts_with(prefix)) continue;
        pid_t maker = MakerOf(entry.substr(prefix.size()));
        if (maker == 0 || ::kill(maker, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) continue;
        if (now - st.st_mtime <= kStaleSeconds) continue;
        ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

namespace {

// The entries of the directory open at dirFd (which this takes), then the directory's name
// in parent. Each subdirectory is opened beneath its parent without following a link, so a
// link put in the tree meanwhile is removed as a link.
void RemoveInside(int parent, const char* name, int dirFd) {
    if (DIR* d = ::fdopendir(dirFd)) {
        while (dirent* e = ::readdir(d)) {
            const std::string_view entry(e->d_name);
            if (entry == "." || entry == "..") continue;
            if (::unlinkat(::dirfd(d), e->d_name, 0) == 0) continue;
            // A directory: EISDIR on Linux, EPERM where the system answers as POSIX allows.
            if (errno != EISDIR && errno != EPERM) continue;
            const int sub = ::openat(::dirfd(d), e->d_name,
                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) RemoveInside(::dirfd(d), e->d_name, sub);
        }
        ::closedir(d);
    } else {
        ::close(dirFd);
    }
    ::unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

void RemoveTree(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || (errno != EISDIR && errno != EPERM)) return;
    const int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return;
    RemoveInside(AT_FDCWD, path.c_str(), dirFd);
}

}  // namespace hw
