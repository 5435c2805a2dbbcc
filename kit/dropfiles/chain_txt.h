// chain_txt — CHAIN.TXT: its reader over one table of its lines (32, and the flag lines some
// hosts add after them, kept). Nothing is written back, as no host reads the file again.
#pragma once

#include "kit/core/door.h"

namespace hw {

/// Reads CHAIN.TXT at the drop path (errors at location 78).
void ReadChainTxt(Door& door);

}  // namespace hw
