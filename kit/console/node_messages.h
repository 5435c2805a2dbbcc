// node_messages — the doors of one run directory knowing each other: who is on which node,
// and a line from one node's door to another node's caller. Both go over the node sockets
// the sysop's console is published on, as connections of their own that take no watcher's
// place; neither reaches a door of another user.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door.h"

namespace hw {

/// One running door of the run directory.
struct NodeCaller {
    int node{0};
    std::string caller;  ///< the caller's name (userName)
    std::string door;    ///< the door's title (doorTitle)
    int minutesLeft{0};
};

/// Every running kit door of this run directory ($HNGWRK_RUN, as the sysop's --list sees
/// them), this one included, by node number; two doors on one node (the second published
/// as node<N>-<pid>.sock) are both listed, the first-published first. A door that does not answer within 2 s (it
/// has not waited for input since) is left out. Waits in the door's one wait.
std::vector<NodeCaller> WhoIsOn(Door& door);

/// The longest line SendNodeMessage sends; the rest is cut.
constexpr size_t kMaxNodeMessageLength = 240;

/// Sends text to the caller of node: that door shows it, with this door's caller and node,
/// when it next waits in InputLine (its screen is given back afterwards, as after a chat).
/// Where two doors run on that node, both are handed the line (each has a caller who may
/// be the one meant). False, and nothing sent, when no door runs on that node, or when
/// every door of it refused it.
bool SendNodeMessage(Door& door, int node, std::string_view text);

/// Shows the lines other nodes have sent this door's caller, if any: the caller's screen,
/// cursor and answer saved, each line under "Message from <caller> on node <N>:", a
/// PressEnter, then the screen put back. Line input calls it as it waits.
void ShowNodeMessages(Door& door);

}  // namespace hw
