// named_drop_file — start-up with the drop file itself named on the command line (or by
// BBSDEV_DRP), as hosts pass it: no door configuration file, so the BBS's and the sysop's
// names come from the environment, else from the drop file where its format carries them.
#pragma once

#include <string>

#include "kit/core/command_line.h"
#include "kit/core/door.h"

namespace hw {

/// Reads the named drop file into the record: the reader its name chooses (BBSDEV.DRP's for
/// the file BBSDEV_DRP names), then the names (HostNames). False when no reader takes it.
bool ReadNamedDropFile(Door& door, const NamedDropFile& named);

/// The BBS's name and the sysop's first and last name: HNGWRK_BBS_NAME and HNGWRK_SYSOP
/// (split at the first blank; one word is the first name), else the drop file's own
/// (DORINFOx.DEF lines 1-3, TRIBBS.SYS line 17-18, DOOR32.SYS line 4, CHAIN.TXT lines
/// 22-23, BBSDEV.DRP lines 15-16), else "BBS" and "Sysop". Sets bbsName, sysopFirstName,
/// sysopLastName and sysopName.
void ApplyHostNames(Door& door);

}  // namespace hw
