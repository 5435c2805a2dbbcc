// attach_socket — where a node's console socket lives and what goes over it: the run
// directory opened without following planted links, the node<N>.sock names, the peer's
// credentials, and the framed messages both ends speak. Shared by the door's publisher and
// the sysop's attach client; holds no console state.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/environment.h"

namespace hw::attach {

/// $HNGWRK_RUN, else $XDG_RUNTIME_DIR/hingework, else /tmp/hingework-<uid>.
std::string RunDirPath(const EnvLookup& env);

/// The run directories a client looks in: its own (RunDirPath); for root without
/// HNGWRK_RUN also every user's own, /tmp/hingework-<uid> and /run/user/<uid>/hingework, each
/// only when that uid owns it (with HNGWRK_RUN, the directory it names is where doors are).
std::vector<std::string> RunDirsToSearch(const EnvLookup& env);

/// Who opens the run directory: the door creates it (mode 0700, its own), a client only
/// reads it and accepts one owned by itself or root (any, when it is root).
enum class DirUse : uint8_t { Door = 0, Client };

/// Opens the run directory as a descriptor (O_DIRECTORY | O_NOFOLLOW), creating it for the
/// door. -1 with the reason in `why` when it is missing, a link, not a directory, owned by
/// someone else or open to others.
int OpenRunDir(const std::string& path, DirUse use, std::string& why);

/// "node<N>.sock": the name the node's door publishes under.
std::string SocketName(int node);
/// "node<N>-<pid>.sock": the name of a second door of the node, one that started while
/// another door still listened on node<N>.sock.
std::string SocketName(int node, int64_t pid);
/// The node of a "node<N>.sock" name, -1 when the name is not one.
int NodeOfSocketName(std::string_view name);

/// A node socket found in the run directory; pid 0 for the node's own name node<N>.sock.
struct NodeSocket {
    int node{0};
    int64_t pid{0};
    std::string name;
};
/// Either name's node and pid; false when the name is neither.
bool ParseSocketName(std::string_view name, NodeSocket& out);
/// The node sockets in the directory, by node number, each node's node<N>.sock first.
std::vector<NodeSocket> ListSockets(int dirFd);

/// A listening socket at dirFd/name, mode 0600; a stale socket of ours already there (one
/// nobody listens on) is replaced. -1 with the reason in `why` when the name is taken by
/// anything else, by a socket another door still listens on, or the bind fails.
int Listen(int dirFd, const std::string& name, std::string& why);
/// Listens for node: on node<N>.sock, or, when another door still listens there, on this
/// process's node<N>-<pid>.sock; `name` is the one taken. -1 with the reason in `why`.
int ListenForNode(int dirFd, int node, std::string& name, std::string& why);
/// A connected, blocking stream to dirFd/name; -1 with errno set (ECONNREFUSED: nobody
/// listens any more).
int Connect(int dirFd, const std::string& name);
/// A connection to node's socket that has sent hello, or -1 with the reason in `why` ("not
/// running" when nobody listens). The door on the other end must be this user's, root's or
/// the run directory's owner's (a directory only its owner writes to): a socket planted by
/// anyone else is never written to.
int ConnectNode(int dirFd, int node, char hello, std::string& why);
/// The same for a socket by its name (a second door of a node).
int ConnectSocket(int dirFd, const std::string& name, char hello, std::string& why);
/// Removes node sockets nobody listens on: stale ones of doors that died. Only sockets of
/// this user are touched.
void RemoveStaleSockets(int dirFd);

/// The uid on the other end of a connected UNIX socket (SO_PEERCRED); -1 when unknown.
int64_t PeerUid(int fd);
/// The process on the other end (SO_PEERCRED); -1 when unknown.
int64_t PeerPid(int fd);
/// This process's own user or root.
bool PeerAllowed(int64_t uid);

/// The first byte a client sends: watch and type (the rest of its bytes are keys), or ask
/// for the node's one-line description and be closed.
constexpr char kHelloAttach = 'A';
constexpr char kHelloQuery = 'Q';
/// Or hand the node's caller a line from another node: one NodeText message follows, and
/// the door closes the connection once it has it. Takes no watcher's place.
constexpr char kHelloMessage = 'M';

/// What the door sends: a type byte, a 4-byte little-endian length, the payload.
enum class Msg : char {
    Frame = 'F',     ///< terminal bytes made by the renderer from the cell model
    Notice = 'N',    ///< a plain line for the sysop, shown below the picture
    Refused = 'R',   ///< why the connection is refused; the door closes it
    Info = 'I',      ///< node TAB caller TAB door title TAB minutes left TAB idle seconds
    Handover = 'H',  ///< the door hands its console on (a child program runs): reconnect
    Ended = 'E',     ///< the door has ended
    NodeText = 'T',  ///< (to the door) from node TAB sender's caller TAB the line
};
constexpr size_t kMaxPayload = 1 << 20;

std::string Message(Msg type, std::string_view payload);

/// Cuts a byte stream into messages.
class MessageReader {
public:
    void Feed(std::string_view bytes) { buf_.append(bytes); }
    /// The next whole message; false when none is complete yet. A length above kMaxPayload
    /// or an unknown type makes Broken() true.
    bool Next(Msg& type, std::string& payload);
    bool Broken() const { return broken_; }

private:
    std::string buf_;
    bool broken_{false};
};

/// The Info payload's fields, and making one: tabs and controls in a field become spaces.
struct NodeInfo {
    int node{0};
    std::string caller, title;
    int minutesLeft{0};
    int idleSeconds{0};
};
std::string InfoPayload(const NodeInfo& info);
bool ParseInfo(std::string_view payload, NodeInfo& info);

/// The NodeText payload's fields, and making one (controls become spaces; the line may hold
/// tabs of its own).
struct NodeText {
    int fromNode{0};
    std::string caller, text;
};
/// The longest NodeText payload a door takes; a longer one is dropped with its connection.
constexpr size_t kMaxNodeText = 1024;
std::string NodeTextPayload(const NodeText& message);
bool ParseNodeText(std::string_view payload, NodeText& message);

}  // namespace hw::attach
