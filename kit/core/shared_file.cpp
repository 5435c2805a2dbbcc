// shared_file — the lock is flock(2) on a lock file beside the data file: the data file
// itself is replaced by a rename at every update, so a lock on it would be a lock on a file
// the next node no longer opens. The lock is tried without blocking and retried through the
// door's one wait, so the sysop's console stays serviced and the bound is the door's clock.
#include "kit/core/shared_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/core/files.h"
#include "kit/core/wait.h"

namespace hw {
namespace {

// How often a held lock is tried again: short against the 10 s bound, long against a loop.
constexpr int64_t kRetryMs = 5;

std::string Named(std::string_view path, std::string_view what) {
    return std::string(path) + ": " + std::string(what);
}

// The lock file opened for locking (made 0666 less the umask when missing, so that doors
// of other users of the same group may lock it too), or a run-time error naming it.
Fd OpenLockFile(const std::string& lockPath, std::string_view path, int16_t location) {
    Fd fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                 0666));
    if (fd.get() < 0) {
        const int e = errno;
        throw RuntimeError(ErrorNumberFromErrno(e), location,
                           Named(path, "its lock file " + lockPath + " cannot be opened (" +
                                           std::strerror(e) + ")"));
    }
    return fd;
}

void Lock(Door& door, int fd, const std::string& lockPath, std::string_view path,
          const SharedFileOptions& o) {
    const int64_t deadline = door.clock.NowMs() + int64_t{o.lockSeconds} * 1000;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int e = errno;
            throw RuntimeError(ErrorNumberFromErrno(e), o.location,
                               Named(path, std::string("cannot lock ") + lockPath + " (" +
                                               std::strerror(e) + ")"));
        }
        const int64_t now = door.clock.NowMs();
        if (now >= deadline)
            throw RuntimeError(err::kPermissionDenied, o.location,
                               Named(path, "another node held its lock (" + lockPath + ") for " +
                                               std::to_string(o.lockSeconds) + " s"));
        Wait(door, WaitFor{.deadlineMs = std::min(deadline, now + kRetryMs)});
    }
}

}  // namespace

void UpdateSharedFile(Door& door, std::string_view path,
                      const std::function<std::string(std::string_view current)>& change,
                      const SharedFileOptions& options) {
    Guard(door, [&] {
        // The name as the door gave it, in the letter case already on disk.
        const std::string target = ResolvePath(path);
        const std::string lockPath = target + ".lock";
        Fd lock = OpenLockFile(lockPath, path, options.location);
        Lock(door, lock.get(), lockPath, path, options);
        std::string current;
        if (FindFile(target)) current = ReadBoundedFile(target, options.maxBytes, options.location);
        ReplaceFile(target, change(current), options.location);
        // Closing the lock file lets the lock go, also when a throw above leaves early.
    });
}

}  // namespace hw
