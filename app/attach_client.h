// attach_client — the sysop's side of a node's console socket: `lhall --list` shows the
// running nodes, `lhall --attach [N]` shows one node's screen on this terminal and sends
// this terminal's keys to it as local hot keys. Writes to this terminal only what the
// door's renderer made, and never touches a door's files.
#pragma once

#include <string>
#include <vector>

#include "app/text_out.h"
#include "kit/core/environment.h"

namespace lhall {

/// `--list`: one line per running node (node, caller, door, minutes left, idle time; for
/// root without HNGWRK_RUN, every user's, with the owner).
int ListNodesCommand(TextOut& out, const hw::EnvLookup& env);

/// `--attach [N [OWNER]]` (args are the words after --attach): attaches this terminal
/// (standard input and output) to node N, or to the only running node; lists them when there
/// are several, or when several users' doors (root looks in every user's) run node N and no
/// OWNER chooses one. Returns when the sysop detaches (Ctrl-A d) or the door ends.
int AttachCommand(const std::vector<std::string>& args, TextOut& out,
                  const hw::EnvLookup& env);

}  // namespace lhall
