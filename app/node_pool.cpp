// node_pool — see the header.
#include "app/node_pool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lhall {

// Takes the lowest free node by trying lock files in ascending order. The open descriptor is the
// hold itself: closing it here frees the node, and a moved-from lock carries -1 and closes
// nothing.
NodeLock::~NodeLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::string NodeLockName(int node) { return "node" + std::to_string(node) + ".lock"; }

std::optional<NodeLock> TakeNode(int dirFd, int16_t first, int16_t last) {
    for (int node = first; node <= last; ++node) {
        const int fd = ::openat(dirFd, NodeLockName(node).c_str(),
                                O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
        if (fd < 0) continue;
        struct stat st {};
        const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
        // Stays -1 when the file fails the check, so it is closed and passed over like one whose
        // lock is held elsewhere.
        int rc = -1;
        if (ours) {
            do rc = ::flock(fd, LOCK_EX | LOCK_NB);
            while (rc != 0 && errno == EINTR);
        }
        if (rc == 0) return NodeLock(fd, static_cast<int16_t>(node));
        ::close(fd);
    }
    return std::nullopt;
}

}  // namespace lhall
