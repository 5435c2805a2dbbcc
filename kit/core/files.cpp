// files — file lookup by name or case-insensitive last component, and atomic replacement.
#include "kit/core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <strings.h>

#include "kit/core/errors.h"

namespace hw {
namespace {

bool Exists(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// Closes a descriptor on every way out.
struct Fd {
    int fd{-1};
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::optional<std::string> FindFile(std::string_view path) {
    std::string given(path);
    if (given.empty()) return std::nullopt;
    if (Exists(given)) return given;
    size_t slash = given.rfind('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : given.substr(0, slash));
    std::string name = slash == std::string::npos ? given : given.substr(slash + 1);
    if (name.empty()) return std::nullopt;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = slash == std::string::npos ? std::string(e->d_name)
                                               : given.substr(0, slash + 1) + e->d_name;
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

std::string ReadWholeFile(std::string_view path, int16_t location) {
    return ReadFileHead(path, std::string::npos, location);
}

std::string ReadFileHead(std::string_view path, std::size_t maxBytes, int16_t location) {
    Fd f{::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) ThrowErrno(location);
    std::string data;
    char buf[65536];
    while (data.size() < maxBytes) {
        const std::size_t want = std::min(sizeof buf, maxBytes - data.size());
        ssize_t n = ::read(f.fd, buf, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno(location);
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

void ReplaceFile(std::string_view path, std::string_view bytes, int16_t location) {
    std::string target(path);
    // A BBS may link a node's drop file to where it keeps it: replace the file the link
    // points to, not the link.
    struct stat lst {};
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            ::free(real);
        }
    }
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    std::string temp = target + ".hwtmp." + std::to_string(::getpid());
    int saved = 0;
    {
        Fd f{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
        if (f.fd < 0) ThrowErrno(location);
        const char* p = bytes.data();
        size_t left = bytes.size();
        while (left > 0 && saved == 0) {
            ssize_t n = ::write(f.fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                saved = errno;
            } else {
                p += n;
                left -= static_cast<size_t>(n);
            }
        }
        if (saved == 0 && ::fchmod(f.fd, mode) != 0) saved = errno;
        if (saved == 0 && ::fsync(f.fd) != 0) saved = errno;
    }
    if (saved == 0 && ::rename(temp.c_str(), target.c_str()) != 0) saved = errno;
    if (saved != 0) {
        ::unlink(temp.c_str());
        throw RuntimeError(ErrorNumberFromErrno(saved), location);
    }
}

}  // namespace hw
