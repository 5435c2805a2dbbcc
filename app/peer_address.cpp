// peer_address — see the header.
#include "app/peer_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace lhall {
namespace {

// Asks the kernel for a socket's peer on each call and keeps the answer as family, address text
// and port, from which one function builds the log form and the other the bare address. A failed
// getpeername gives no Peer at all, while a family other than IPv4 or IPv6 gives one with an empty
// address and port 0.
struct Peer {
    sa_family_t family{AF_UNSPEC};
    std::string address;
    int port{0};
};

std::optional<Peer> PeerOf(int fd) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return std::nullopt;
    char host[INET6_ADDRSTRLEN] = "";
    Peer p;
    p.family = peer.ss_family;
    if (peer.ss_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&peer);
        inet_ntop(AF_INET, &a->sin_addr, host, sizeof host);
        // The port comes in network byte order: the bytes 0x16 0x2E become 5678.
        p.port = ntohs(a->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&peer);
        inet_ntop(AF_INET6, &a->sin6_addr, host, sizeof host);
        p.port = ntohs(a->sin6_port);
    }
    p.address = host;
    return p;
}

}  // namespace

std::string PeerText(int fd) {
    std::optional<Peer> p = PeerOf(fd);
    if (!p) return "no peer";
    if (p->family == AF_INET) return p->address + ":" + std::to_string(p->port);
    // Brackets keep the port apart from the colons of the address.
    if (p->family == AF_INET6) return "[" + p->address + "]:" + std::to_string(p->port);
    if (p->family == AF_UNIX) return "a UNIX socket peer";
    return "peer of family " + std::to_string(p->family);
}

std::optional<std::string> PeerAddress(int fd) {
    std::optional<Peer> p = PeerOf(fd);
    if (!p || (p->family != AF_INET && p->family != AF_INET6)) return std::nullopt;
    return p->address;
}

}  // namespace lhall
