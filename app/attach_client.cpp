// attach_client — the list of running nodes and the attached session: the node's frames
// written to this terminal, this terminal's keys sent on, Ctrl-A d kept here to detach,
// and a reconnect while the node's console is handed to a child door and back.
#include "app/attach_client.h"

#include <poll.h>
#include <signal.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <optional>

#include "kit/console/attach_socket.h"
#include "kit/core/cp437.h"
#include "kit/console/terminal_console.h"

namespace lhall {
namespace {

namespace at = hw::attach;

constexpr int kQueryMs = 2000;      // a node that does not answer its query in this is skipped
constexpr int64_t kRetakeMs = 2000;  // after a door ends: the menu it ran from may take it back
constexpr char kCtrlA = 0x01;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Text from a door for this terminal: controls never pass, CP437 becomes UTF-8.
std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 32 || c == 127) {
            out += '?';
        } else if (c < 128) {
            out += static_cast<char>(c);
        } else {
            out += hw::Cp437ToUtf8(c);
        }
    }
    return out;
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// A connection to a node, or why there is none. The door on the other end must be this
// user's or root's: a socket planted by anyone else is never read.
struct Connection {
    int fd{-1};
    std::string why;
};

Connection ConnectSocket(int dirFd, const std::string& name, char hello) {
    Connection c;
    c.fd = at::ConnectSocket(dirFd, name, hello, c.why);
    return c;
}

struct Listed {
    int node{0};
    std::string socket;  ///< its name in the run directory (a node's second door has its own)
    int64_t pid{-1};     ///< the door's process, which tells two doors of one node apart
    std::optional<at::NodeInfo> info;
    std::string refused;
    std::string dir;    ///< the run directory it was found in
    std::string owner;  ///< that directory's owner, by name (root's list shows it)
};

// Every node socket that answers: stale ones of dead doors are removed on the way.
std::vector<Listed> Query(int dirFd) {
    at::RemoveStaleSockets(dirFd);
    std::vector<Listed> nodes;
    for (const at::NodeSocket& socket : at::ListSockets(dirFd)) {
        Connection c = ConnectSocket(dirFd, socket.name, at::kHelloQuery);
        if (c.fd < 0) continue;
        Listed l;
        l.node = socket.node;
        l.socket = socket.name;
        l.pid = at::PeerPid(c.fd);
        at::MessageReader reader;
        const int64_t end = NowMs() + kQueryMs;
        bool done = false;
        while (!done && NowMs() < end) {
            pollfd p{c.fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(end - NowMs())) <= 0) break;
            char buf[4096];
            const ssize_t n = ::read(c.fd, buf, sizeof buf);
            if (n <= 0) break;
            reader.Feed({buf, static_cast<size_t>(n)});
            at::Msg type{};
            std::string payload;
            while (reader.Next(type, payload)) {
                at::NodeInfo info;
                if (type == at::Msg::Info && at::ParseInfo(payload, info)) l.info = info;
                if (type == at::Msg::Refused) l.refused = Printable(payload);
                done = true;
            }
        }
        ::close(c.fd);
        if (l.info || !l.refused.empty()) nodes.push_back(std::move(l));
    }
    return nodes;
}

// Whether two of the listed doors share a node number and an owner: only a pid tells them apart.
bool SharesANode(const std::vector<Listed>& nodes) {
    for (size_t i = 1; i < nodes.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (nodes[i].node == nodes[j].node && nodes[i].owner == nodes[j].owner) return true;
    return false;
}

// withOwners: root's list, which looks in every user's run directory. Where two doors of
// one owner share a node, each line also shows the door's pid, which --attach N PID picks.
void PrintNodes(const std::vector<Listed>& nodes, TextOut& out, bool withOwners) {
    const bool withPids = SharesANode(nodes);
    auto pid = [&](const Listed& l) { return withPids ? "  " + std::to_string(l.pid) : std::string(); };
    char line[200];
    std::snprintf(line, sizeof line, "%5s  %-25s %-20s %5s %6s", "Node", "Caller", "Door", "Left",
                  "Idle");
    out << line << (withOwners ? "  Owner" : "") << (withPids ? "  Pid\n" : "\n");
    for (const Listed& l : nodes) {
        if (!l.info) {
            out << std::string(5 - std::min<size_t>(5, std::to_string(l.node).size()), ' ') << l.node
                << "  " << l.refused << (withOwners ? "  (" + l.owner + ")" : std::string()) << pid(l)
                << '\n';
            continue;
        }
        const at::NodeInfo& i = *l.info;
        std::snprintf(line, sizeof line, "%5d  %-25.25s %-20.20s %4dm %3d:%02d", l.node,
                      Printable(i.caller).c_str(), Printable(i.title).c_str(), i.minutesLeft,
                      i.idleSeconds / 60, i.idleSeconds % 60);
        out << line << (withOwners ? "  " + l.owner : std::string()) << pid(l) << '\n';
    }
}

// The owner of an open directory, by name where the system knows one.
std::string OwnerOf(int dirFd) {
    struct stat st {};
    if (::fstat(dirFd, &st) != 0) return "?";
    if (const passwd* pw = ::getpwuid(st.st_uid)) return pw->pw_name;
    return std::to_string(st.st_uid);
}

// Root's list without a run directory named looks in every user's, and shows the owners.
bool ListsOwners(const hw::EnvLookup& env) { return ::geteuid() == 0 && env("HNGWRK_RUN").empty(); }

// Every answering node in every run directory this user may look in (root: every user's).
// why: the own directory's reason when nothing could be opened.
std::vector<Listed> QueryAll(const hw::EnvLookup& env, std::string& why) {
    std::vector<Listed> all;
    bool opened = false;
    for (const std::string& path : at::RunDirsToSearch(env)) {
        std::string refused;
        const int fd = at::OpenRunDir(path, at::DirUse::Client, refused);
        if (fd < 0) {
            if (why.empty()) why = refused;
            continue;
        }
        opened = true;
        const std::string owner = OwnerOf(fd);
        for (Listed& l : Query(fd)) {
            l.dir = path;
            l.owner = owner;
            all.push_back(std::move(l));
        }
        ::close(fd);
    }
    if (opened) why.clear();
    return all;
}

volatile sig_atomic_t gStop = 0;
extern "C" void OnStop(int) { gStop = 1; }

// The attached session on this terminal.
class Session {
public:
    Session(int dirFd, int node, std::string socket)
        : dirFd_(dirFd), node_(node), socket_(std::move(socket)) {}

    int Run(Connection first, TextOut& out) {
        sock_ = first.fd;
        struct sigaction sa {};
        sa.sa_handler = OnStop;
        for (int sig : {SIGHUP, SIGTERM}) ::sigaction(sig, &sa, nullptr);
        winsize ws{};
        noticeRow_ = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 25 ? 26 : 25;
        std::string end;
        {
            hw::RawTerminalMode raw(STDIN_FILENO);
            raw.Enter();
            WriteAll(STDOUT_FILENO, "\x1b[?7l");  // the frames draw column 80 without wrapping
            end = Loop();
            WriteAll(STDOUT_FILENO, "\x1b[0m\x1b[?25h\x1b[?7h\x1b[" + std::to_string(noticeRow_) +
                                        ";1H\x1b[2K\r\n");
        }
        if (sock_ >= 0) ::close(sock_);
        out << end << '\n';
        return refused_ ? 1 : 0;
    }

private:
    std::string Loop() {
        Notice("Attached to node " + std::to_string(node_) + ". Ctrl-A d detaches.");
        for (;;) {
            if (gStop) return "Stopped; node " + std::to_string(node_) + " goes on.";
            if (sock_ < 0) {
                if (NowMs() >= retryUntilMs_) return "Node " + std::to_string(node_) + " has ended.";
                Connection c = ConnectSocket(dirFd_, socket_, at::kHelloAttach);
                if (c.fd >= 0) {
                    sock_ = c.fd;
                    reader_ = at::MessageReader{};
                }
            }
            pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {sock_, POLLIN, 0}};
            const int ready = ::poll(p, sock_ >= 0 ? 2 : 1, sock_ >= 0 ? -1 : 100);
            if (ready < 0 && errno != EINTR) return std::string("poll: ") + std::strerror(errno);
            if (ready <= 0) continue;
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[512];
                const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
                if (n <= 0) return "This terminal has gone; node " + std::to_string(node_) + " goes on.";
                if (Keys({buf, static_cast<size_t>(n)}))
                    return "Detached from node " + std::to_string(node_) + "; the door goes on.";
            }
            if (sock_ >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                if (std::optional<std::string> end = FromDoor()) return *end;
            }
        }
    }

    // Sends the sysop's bytes on; true at Ctrl-A d.
    bool Keys(std::string_view bytes) {
        std::string send;
        for (char c : bytes) {
            if (prefix_) {
                prefix_ = false;
                if (c == 'd') return true;
                send += kCtrlA;
                send += c;
            } else if (c == kCtrlA) {
                prefix_ = true;
            } else {
                send += c;
            }
        }
        if (sock_ >= 0 && !send.empty()) WriteAll(sock_, send);
        return false;
    }

    std::optional<std::string> FromDoor() {
        char buf[16384];
        const ssize_t n = ::read(sock_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) return std::nullopt;
        if (n <= 0) {
            Lost(kRetakeMs);
            return std::nullopt;
        }
        reader_.Feed({buf, static_cast<size_t>(n)});
        at::Msg type{};
        std::string payload;
        while (reader_.Next(type, payload)) {
            switch (type) {
                case at::Msg::Frame:
                    WriteAll(STDOUT_FILENO, payload);
                    break;
                case at::Msg::Notice:
                    Notice(Printable(payload));
                    break;
                case at::Msg::Refused:
                    refused_ = true;
                    return "Node " + std::to_string(node_) + ": " + Printable(payload);
                case at::Msg::Handover:
                    // A child program has the console; its door, or the menu after it, takes it.
                    Notice("Node " + std::to_string(node_) + " runs a program; waiting for its console.");
                    Lost(INT64_MAX);
                    return std::nullopt;
                case at::Msg::Ended:
                    Lost(kRetakeMs);
                    return std::nullopt;
                case at::Msg::Info:
                case at::Msg::NodeText:  // a door's own input, never sent to a watcher
                    break;
            }
        }
        if (reader_.Broken()) {
            refused_ = true;
            return "Node " + std::to_string(node_) + " sent something that is not its screen.";
        }
        return std::nullopt;
    }

    void Lost(int64_t forMs) {
        ::close(sock_);
        sock_ = -1;
        retryUntilMs_ = forMs == INT64_MAX ? INT64_MAX : NowMs() + forMs;
    }

    void Notice(const std::string& text) {
        WriteAll(STDOUT_FILENO, "\x1b" "7\x1b[" + std::to_string(noticeRow_) + ";1H\x1b[0m\x1b[2K" +
                                    text.substr(0, 79) + "\x1b" "8");
    }

    int dirFd_, node_;
    std::string socket_;  // the door's name, the one reconnected to after a handover
    int sock_{-1};
    int noticeRow_{26};
    at::MessageReader reader_;
    bool prefix_{false};
    bool refused_{false};
    int64_t retryUntilMs_{0};
};

}  // namespace

namespace {
// A door that refuses or ends a connection closes it while the client may still be writing
// to it: that write fails instead of the signal ending the client with nothing said.
void IgnoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }
}  // namespace

int ListNodesCommand(TextOut& out, const hw::EnvLookup& env) {
    IgnoreBrokenPipes();
    std::string why;
    const std::vector<Listed> nodes = QueryAll(env, why);
    if (nodes.empty()) {
        out << (why.empty() ? "No node is running.\n" : "No node is running (" + why + ").\n");
        return 1;
    }
    PrintNodes(nodes, out, ListsOwners(env));
    return 0;
}

int AttachCommand(const std::vector<std::string>& args, TextOut& out,
                  const hw::EnvLookup& env) {
    IgnoreBrokenPipes();
    int node = -1;
    // A second word picks one of two doors that share the node: its owner (root's list of
    // several users' doors) or its pid (--list shows both).
    if (args.size() > 2 || (!args.empty() && (node = at::NodeOfSocketName("node" + args[0] + ".sock")) < 1)) {
        out << "Usage: lhall --attach [N [OWNER|PID]]   (N: the node's number)\n";
        return 2;
    }
    const std::string which = args.size() == 2 ? args[1] : "";
    std::string why;
    std::vector<Listed> nodes = QueryAll(env, why);
    const bool withOwners = ListsOwners(env);
    std::erase_if(nodes, [&](const Listed& l) {
        return (node >= 0 && l.node != node) ||
               (!which.empty() && l.owner != which && std::to_string(l.pid) != which);
    });
    if (nodes.size() != 1) {
        if (nodes.empty()) {
            if (node >= 0) {
                out << "Node " << node << ": not running.\n";
            } else {
                out << (why.empty() ? "No node is running.\n" : "No node is running (" + why + ").\n");
            }
        } else if (node >= 0) {
            PrintNodes(nodes, out, withOwners);
            if (!SharesANode(nodes)) {
                out << "Node " << node << " runs for several users: lhall --attach " << node
                    << " OWNER attaches to that user's.\n";
            } else {
                out << "Node " << node << " runs two doors: lhall --attach " << node
                    << " PID attaches to that one.\n";
            }
        } else {
            PrintNodes(nodes, out, withOwners);
            out << "Several nodes are running: lhall --attach N attaches to node N.\n";
        }
        return 1;
    }
    std::string refused;
    const int dirFd = at::OpenRunDir(nodes[0].dir, at::DirUse::Client, refused);
    if (dirFd < 0) {
        out << "Node " << nodes[0].node << ": " << refused << ".\n";
        return 1;
    }
    node = nodes[0].node;
    Connection c = ConnectSocket(dirFd, nodes[0].socket, at::kHelloAttach);
    if (c.fd < 0) {
        out << "Node " << node << ": " << c.why << ".\n";
        ::close(dirFd);
        return 1;
    }
    const int code = Session(dirFd, node, nodes[0].socket).Run(c, out);
    ::close(dirFd);
    return code;
}

}  // namespace lhall
