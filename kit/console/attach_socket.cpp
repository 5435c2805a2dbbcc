// attach_socket — the run directory's checks, the socket's bind, connect and credential
// calls, and the message framing. Paths below the directory go through its descriptor
// (/proc/self/fd/<dir>/name), so a directory swapped after its checks is never used.
#include "kit/console/attach_socket.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hw::attach {
namespace {

// Builds the address through the open directory descriptor: dirFd 7 and "node3.sock" give
// "/proc/self/fd/7/node3.sock". It fails when the path and its closing zero do not fit in
// sun_path.
bool Address(int dirFd, const std::string& name, sockaddr_un& addr) {
    const std::string path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Replaces control characters one for one, so the length stays the same. A tab becomes a space
// too, which keeps a field from splitting the tab-separated payloads. The cast to unsigned keeps
// bytes from 128 up, which a signed char would show as below 32.
std::string Clean(std::string_view field) {
    std::string out(field);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return out;
}

}  // namespace

// An empty variable counts as unset. The uid at the end of the /tmp name is what UidAfter reads
// back when root searches for other users' directories.
std::string RunDirPath(const EnvLookup& env) {
    if (std::string run = env("HNGWRK_RUN"); !run.empty()) return run;
    if (std::string xdg = env("XDG_RUNTIME_DIR"); !xdg.empty()) return xdg + "/hingework";
    return "/tmp/hingework-" + std::to_string(::geteuid());
}

namespace {

// The uid a name ends with after prefix ("hingework-1000", "1000"), -1 when it is no number.
int64_t UidAfter(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return -1;
    name.remove_prefix(prefix.size());
    // Ten digits are enough for the largest 32-bit uid, 4294967295, and keep the sum below far
    // inside int64_t.
    if (name.empty() || name.size() > 10) return -1;
    int64_t uid = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return -1;
        uid = uid * 10 + (c - '0');
    }
    return uid;
}

// The directories path/<prefix><uid><below> that uid owns (not a link), into out.
void OwnedDirs(const std::string& path, std::string_view prefix, std::string_view below,
               std::vector<std::string>& out) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        const int64_t uid = UidAfter(e->d_name, prefix);
        if (uid < 0) continue;
        const std::string candidate = path + "/" + e->d_name + std::string(below);
        struct stat st {};
        // lstat does not follow a link in the last place, so a link fails S_ISDIR. The owner must
        // be the uid in the name: /tmp/hingework-1000 owned by uid 1001 is passed over.
        if (::lstat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid)
            out.push_back(candidate);
    }
    ::closedir(dir);
}

}  // namespace

// This process's own directory comes first; root, with no directory named, also gets those found
// for other users.
std::vector<std::string> RunDirsToSearch(const EnvLookup& env) {
    std::vector<std::string> dirs{RunDirPath(env)};
    // A run directory the sysop names is where the doors are; root's own default is not.
    if (::geteuid() != 0 || !env("HNGWRK_RUN").empty()) return dirs;
    std::vector<std::string> found;
    OwnedDirs("/tmp", "hingework-", "", found);
    OwnedDirs("/run/user", "", "/hingework", found);
    // readdir promises no order, so the finds are sorted to give the same list each time. Only the
    // finds are sorted, which keeps the own directory in front, and the loop below leaves it out
    // when the scan met it again.
    std::sort(found.begin(), found.end());
    for (std::string& d : found)
        if (std::find(dirs.begin(), dirs.end(), d) == dirs.end()) dirs.push_back(std::move(d));
    return dirs;
}

// Returns a descriptor the caller must close, or -1 with the reason in why. A door creates the
// directory and must own it; any other use takes what is there and changes nothing.
int OpenRunDir(const std::string& path, DirUse use, std::string& why) {
    if (path.empty()) {
        why = "no run directory";
        return -1;
    }
    // EEXIST is no failure here: a directory that was there already is judged by the checks on the
    // open descriptor below.
    if (use == DirUse::Door && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot create " + path + ": " + std::strerror(errno);
        return -1;
    }
    // From here on the checks ask the descriptor and not the path, so the directory checked is the
    // one later used. O_NOFOLLOW refuses a link as the last part of the path.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = path + (errno == ELOOP || errno == ENOTDIR ? " is a link or not a directory"
                                                          : std::string(": ") + std::strerror(errno));
        return -1;
    }
    struct stat st {};
    const uid_t me = ::geteuid();
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && use == DirUse::Door) {
        ok = st.st_uid == me;
        // Ours, so closing it to others is safe; a planted directory is someone else's.
        if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0700) == 0;
    } else if (ok) {
        // A reader accepts its own directory or root's, and root accepts anyone's, which it needs
        // for the directories RunDirsToSearch finds.
        ok = st.st_uid == me || st.st_uid == 0 || me == 0;
    }
    if (!ok) {
        why = path + " belongs to another user";
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string SocketName(int node) { return "node" + std::to_string(node) + ".sock"; }

// The name for a second door of a node: node 3 and pid 4711 give "node3-4711.sock", which
// ParseSocketName takes apart again.
std::string SocketName(int node, int64_t pid) {
    return "node" + std::to_string(node) + "-" + std::to_string(pid) + ".sock";
}

namespace {

// A number of at most maxDigits without a leading zero; -1 when digits is none.
int64_t Number(std::string_view digits, size_t maxDigits) {
    // Refusing leading zeros leaves each number one spelling, so "node03.sock" is not taken for
    // node 3, whose name SocketName writes as "node3.sock". A single "0" passes.
    if (digits.empty() || digits.size() > maxDigits || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    int64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

bool ParseSocketName(std::string_view name, NodeSocket& out) {
    constexpr std::string_view kHead = "node", kTail = ".sock";
    // At least one character must stand between head and tail; this also keeps the length computed
    // for middle from going below zero.
    if (name.size() <= kHead.size() + kTail.size() || !name.starts_with(kHead) ||
        !name.ends_with(kTail))
        return false;
    std::string_view middle = name.substr(kHead.size(), name.size() - kHead.size() - kTail.size());
    int64_t pid = 0;
    // For "node12-345.sock" middle is "12-345", which gives pid 345 and leaves "12" for the node.
    // Without a dash pid stays 0, the mark of the plain name, and so a written pid of 0 is
    // refused.
    if (const size_t dash = middle.find('-'); dash != std::string_view::npos) {
        pid = Number(middle.substr(dash + 1), 10);
        if (pid < 1) return false;
        middle = middle.substr(0, dash);
    }
    const int64_t node = Number(middle, 5);
    if (node < 0) return false;
    out = {static_cast<int>(node), pid, std::string(name)};
    return true;
}

int NodeOfSocketName(std::string_view name) {
    NodeSocket s;
    return ParseSocketName(name, s) && s.pid == 0 ? s.node : -1;
}

std::vector<NodeSocket> ListSockets(int dirFd) {
    std::vector<NodeSocket> sockets;
    // closedir also closes the descriptor given to fdopendir, so a copy is used and dirFd stays
    // the caller's. The copy shares its read position with dirFd, hence the rewind before reading;
    // without it a second listing could start at the end.
    const int copy = ::dup(dirFd);
    if (copy < 0) return sockets;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return sockets;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (NodeSocket s; ParseSocketName(e->d_name, s)) sockets.push_back(std::move(s));
    }
    ::closedir(dir);
    // The plain name has pid 0 and so comes before the same node's names with a pid.
    std::sort(sockets.begin(), sockets.end(), [](const NodeSocket& a, const NodeSocket& b) {
        return a.node != b.node ? a.node < b.node : a.pid < b.pid;
    });
    return sockets;
}

namespace {

// Whether a door listens on dirFd/name: a connection is taken or waits in its queue.
bool Answers(int dirFd, const std::string& name) {
    sockaddr_un addr{};
    if (!Address(dirFd, name, addr)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    // On a Unix socket EAGAIN means that the listener's queue is full, so a door is there. errno
    // is read before close can change it.
    const bool answers = rc == 0 || errno == EAGAIN || errno == EINPROGRESS;
    ::close(fd);
    return answers;
}

}  // namespace

int Listen(int dirFd, const std::string& name, std::string& why) {
    struct stat st {};
    // bind fails on a name that exists, even one left by a door that is gone, so an own socket
    // that nobody answers on is removed first. Anything else under the name is left alone.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
            why = name + " is taken by something other than this user's socket";
            return -1;
        }
        // Another door of this node still runs behind it: its socket stays its own.
        if (Answers(dirFd, name)) {
            why = name + " answers: another door runs on this node";
            return -1;
        }
        ::unlinkat(dirFd, name.c_str(), 0);
    }
    sockaddr_un addr{};
    if (!Address(dirFd, name, addr)) {
        why = "socket path too long";
        return -1;
    }
    // Non-blocking because AttachServer::Accept takes connections until accept4 fails; on a
    // blocking socket the last of those calls would hold up the door.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // The socket is made 0600 from its first moment, not chmod-ed after a window.
    const mode_t old = ::umask(0177);
    // The mask turns 0777 into 0600. It belongs to the whole process, so it is put back straight
    // after bind, whatever bind returned.
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    ::umask(old);
    if (bound != 0 || ::listen(fd, 16) != 0) {
        why = "cannot listen on " + name + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// On return name holds the last name tried, which the caller needs to find and remove the socket
// file.
int ListenForNode(int dirFd, int node, std::string& name, std::string& why) {
    name = SocketName(node);
    int fd = Listen(dirFd, name, why);
    // Listen gives -1 for several reasons, so the name is asked again: only a door that answers
    // leads to the second name. Other failures go back with why as Listen set it.
    if (fd >= 0 || !Answers(dirFd, name)) return fd;
    // Another door of this node: both stay reachable, each under a name of its own.
    const std::string first = why;
    name = SocketName(node, ::getpid());
    fd = Listen(dirFd, name, why);
    if (fd < 0) why = first + "; " + why;
    return fd;
}

int Connect(int dirFd, const std::string& name) {
    sockaddr_un addr{};
    if (!Address(dirFd, name, addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // Callers read the reason from errno, and close may overwrite it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

void RemoveStaleSockets(int dirFd) {
    for (const NodeSocket& s : ListSockets(dirFd)) {
        const std::string& name = s.name;
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        sockaddr_un addr{};
        if (!Address(dirFd, name, addr)) continue;
        // Non-blocking, so a live door with a full queue never holds this up.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        // Only a refused connection shows that nobody listens. After any other error the file
        // stays, since a full queue, for one, belongs to a running door.
        const bool refused = rc != 0 && errno == ECONNREFUSED;
        ::close(fd);
        if (refused) ::unlinkat(dirFd, name.c_str(), 0);
    }
}

namespace {

// The kernel supplies these credentials, so they do not depend on anything the peer sends.
bool PeerCred(int fd, ucred& cred) {
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred;
}

}  // namespace

int64_t PeerUid(int fd) {
    ucred cred{};
    return PeerCred(fd, cred) ? static_cast<int64_t>(cred.uid) : -1;
}

int64_t PeerPid(int fd) {
    ucred cred{};
    return PeerCred(fd, cred) ? static_cast<int64_t>(cred.pid) : -1;
}

// Reaches the plain name alone; a door listening under a name with its pid needs ConnectSocket and
// that name.
int ConnectNode(int dirFd, int node, char hello, std::string& why) {
    return ConnectSocket(dirFd, SocketName(node), hello, why);
}

int ConnectSocket(int dirFd, const std::string& name, char hello, std::string& why) {
    const int fd = Connect(dirFd, name);
    if (fd < 0) {
        // ENOENT means that there is no socket file, ECONNREFUSED that one was left with no
        // listener; both mean that no door runs there.
        why = errno == ECONNREFUSED || errno == ENOENT ? "not running" : std::strerror(errno);
        return -1;
    }
    struct stat dir {};
    const int64_t owner = ::fstat(dirFd, &dir) == 0 ? static_cast<int64_t>(dir.st_uid) : -1;
    // The directory's owner is accepted as well, so that root can reach a user's door:
    // PeerAllowed(1000) is false for root, but 1000 also owns the directory.
    if (const int64_t peer = PeerUid(fd); !PeerAllowed(peer) && peer != owner) {
        ::close(fd);
        why = "its socket belongs to another user";
        return -1;
    }
    // MSG_NOSIGNAL turns a closed connection into EPIPE; without it SIGPIPE would by default end
    // the program.
    if (::send(fd, &hello, 1, MSG_NOSIGNAL) != 1) {
        // A door that refuses this peer says why and closes at once, maybe before the hello
        // has gone: its answer is read like any other.
        if (errno == EPIPE || errno == ECONNRESET) return fd;
        why = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

// The -1 PeerUid gives when the lookup fails is refused here.
bool PeerAllowed(int64_t uid) { return uid >= 0 && (uid == ::geteuid() || uid == 0); }

std::string Message(Msg type, std::string_view payload) {
    std::string out;
    out.reserve(5 + payload.size());
    out += static_cast<char>(type);
    const auto n = static_cast<uint32_t>(payload.size());
    // The length goes out lowest byte first: a payload of 300 bytes (0x12C) is announced as 2C 01
    // 00 00, and the message is 305 bytes long.
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
    out.append(payload);
    return out;
}

// Takes one whole message off the buffer. False means that more bytes are needed or that the
// stream is broken; ReadNodeMessage tells the two apart with Broken().
bool MessageReader::Next(Msg& type, std::string& payload) {
    if (broken_ || buf_.size() < 5) return false;
    uint32_t n = 0;
    // Without the cast to uint8_t a length byte from 0x80 up would be negative where char is
    // signed, and would set the higher bits of n as well.
    for (int i = 0; i < 4; ++i) n |= uint32_t{static_cast<uint8_t>(buf_[1 + i])} << (8 * i);
    const char t = buf_[0];
    // Checked before the payload has come, so an oversized length is refused at once and not
    // waited for. The reader stays broken, as the next message's start can no longer be found. A
    // new message type must be added to these letters.
    if (n > kMaxPayload || std::string_view("FNRIHET").find(t) == std::string_view::npos) {
        broken_ = true;
        return false;
    }
    if (buf_.size() < 5 + size_t{n}) return false;
    type = static_cast<Msg>(t);
    payload.assign(buf_, 5, n);
    buf_.erase(0, 5 + size_t{n});
    return true;
}

std::string InfoPayload(const NodeInfo& info) {
    return std::to_string(info.node) + '\t' + Clean(info.caller) + '\t' + Clean(info.title) + '\t' +
           std::to_string(info.minutesLeft) + '\t' + std::to_string(info.idleSeconds);
}

bool ParseInfo(std::string_view payload, NodeInfo& info) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        const size_t tab = payload.find('\t', start);
        f.emplace_back(payload.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    // Clean leaves no tab in caller or title, so a payload from InfoPayload has four tabs and five
    // fields. An empty payload gives one empty field and fails here.
    if (f.size() != 5) return false;
    // stoi throws when a field is no number or does not fit an int. Some of info may be filled by
    // then, so it counts only when the result is true.
    try {
        info.node = std::stoi(f[0]);
        info.caller = Clean(f[1]);
        info.title = Clean(f[2]);
        info.minutesLeft = std::stoi(f[3]);
        info.idleSeconds = std::stoi(f[4]);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::string NodeTextPayload(const NodeText& m) {
    // Tabs may stay in the text because it is the last field and ParseNodeText splits at the first
    // two tabs alone.
    std::string text(m.text);
    for (char& c : text)
        if (c != '\t' && (static_cast<unsigned char>(c) < 32 || c == 127)) c = ' ';
    return std::to_string(m.fromNode) + '\t' + Clean(m.caller) + '\t' + text;
}

bool ParseNodeText(std::string_view payload, NodeText& m) {
    const size_t first = payload.find('\t');
    if (first == std::string_view::npos) return false;
    const size_t second = payload.find('\t', first + 1);
    if (second == std::string_view::npos) return false;
    try {
        m.fromNode = std::stoi(std::string(payload.substr(0, first)));
    } catch (const std::exception&) {
        return false;
    }
    // In "3\tAnn\thello\tthere" the tabs found are at 1 and 5, so the caller is the 3 characters
    // from 2, "Ann". The rest is the text, and Clean makes its tab a space: "hello there".
    m.caller = Clean(payload.substr(first + 1, second - first - 1));
    m.text = Clean(payload.substr(second + 1));
    return true;
}

}  // namespace hw::attach
