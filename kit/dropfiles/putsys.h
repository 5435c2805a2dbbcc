// putsys — the write-back of the drop file at the end of the door, by dropFileKind, through
// the table of formats in getsys. Never writes a file itself.
#pragma once

#include <string>

#include "kit/core/door.h"

namespace hw {

/// Takes the file now at the drop file's path (openedPath, a link followed) as the door's
/// own, the one its write-back may replace. GetSys does so once the file is read; a door
/// that runs another door, which may write the same drop file back (a new file renamed
/// over it), does so again when that door has ended, since its own values go last.
void TakeDropFileAsOwn(Door& door);

/// Whether the file at the drop file's path is still the door's own (or none was taken);
/// why, when it is not: someone swapped another file in while the door waited (a link
/// planted in its place, the BBS's new drop file for the next caller on the node), and the
/// write-back must leave it alone.
bool DropFileStillOwn(const Door& door, std::string& why);

/// Runs the writer of dropFileKind. Kinds 5 and 9 write nothing; a kind the kit does not
/// know shows the write-back error on the local screen for 4 seconds and writes nothing. A
/// caller who came without a host (Door::hostlessCaller) has no drop file: nothing is done.
void PutSys(Door& door);

}  // namespace hw
