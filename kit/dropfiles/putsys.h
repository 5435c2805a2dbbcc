// putsys — the write-back of the drop file at the end of the door, by dropFileKind, through
// the table of formats in getsys. Never writes a file itself.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Runs the writer of dropFileKind. Kinds 5 and 9 write nothing; a kind the kit does not
/// know shows the write-back error on the local screen for 4 seconds and writes nothing. A
/// caller who came without a host (Door::hostlessCaller) has no drop file: nothing is done.
void PutSys(Door& door);

}  // namespace hw
