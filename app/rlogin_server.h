// rlogin_server — `lhall --rlogin LHALL.SRV`: one caller of another board, on the accepted
// TCP connection the system's socket service hands over as standard input and output
// (started once per connection; there is no listener here). The handshake within its
// bounds first, then the board by its secret, the peer, a node from the pool, and the menu
// for a caller without a host. Refusals get one line on the connection and one in the log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/rlogin_handshake.h"
#include "app/server_file.h"
#include "kit/core/door.h"
#include "kit/process/process_command.h"

namespace lhall {

/// "--rlogin LHALL.SRV" for the kit's parser of a door program's words: the server, run
/// in place of the door; other words after "--rlogin" go on to the door as before.
hw::DoorCommand RloginCommand();

/// Serves the connection on standard input/output with the boards of serverFile; the
/// process exit code.
int RunRloginServer(const std::string& serverFile);

/// Whether a terminal type means an ANSI terminal: ansi*, xterm*, vt1*, linux, screen*,
/// tmux*, syncterm, pcansi, in any letter case.
bool AnsiTerminalType(std::string_view type);

/// The entry a terminal type of "xtrn=<n>" asks for; 0 for any other type.
std::size_t EntryAsked(std::string_view type);

/// The record of a caller who came without a host: the handshake's name with the board's
/// tag ("Name [TAG]"), the board's minutes and level, the terminal type (ANSI by it; 80 by
/// 24), the speed, the node.
void FillServedCaller(hw::Door& door, const ServedCallerName& caller, const RloginHandshake& h,
                      int16_t node);

}  // namespace lhall
