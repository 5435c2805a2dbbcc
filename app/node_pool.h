// node_pool — the door server's nodes: one lock file per node (node<N>.lock) in the run
// directory, held with flock for as long as the process lives. The lock's descriptor is
// closed on exec, so no child holds a node, and the kernel releases it however the
// process ends. Keeps no other state: a node is taken exactly when its lock is held.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lhall {

/// One node held; released when destroyed (or when the process ends).
class NodeLock {
public:
    NodeLock(int fd, int16_t node) : fd_(fd), node_(node) {}
    NodeLock(NodeLock&& other) noexcept : fd_(other.fd_), node_(other.node_) { other.fd_ = -1; }
    NodeLock& operator=(NodeLock&&) = delete;
    NodeLock(const NodeLock&) = delete;
    ~NodeLock();
    int16_t node() const { return node_; }

private:
    int fd_;
    int16_t node_;
};

/// "node<N>.lock".
std::string NodeLockName(int node);

/// The lowest free node of first..last in the directory open as dirFd; nullopt when every
/// one is taken. A lock file that is no regular file of this user is passed over.
std::optional<NodeLock> TakeNode(int dirFd, int16_t first, int16_t last);

}  // namespace lhall
