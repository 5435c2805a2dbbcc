// peer_address — who is on the other end of a connected socket, in text: for the sysop's
// check, the door server's log lines and its allow list. Looks only; never reads or writes.
#pragma once

#include <optional>
#include <string>

namespace lhall {

/// "1.2.3.4:5678", "[::1]:5678", "a UNIX socket peer", "no peer", ...
std::string PeerText(int fd);

/// The peer's IP address alone ("1.2.3.4", "::1"); nullopt when fd has no IP peer.
std::optional<std::string> PeerAddress(int fd);

}  // namespace lhall
