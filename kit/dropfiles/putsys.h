// putsys — the write-back of the drop file by dropFileKind.
#pragma once

#include "kit/core/door.h"

namespace hw {

void PutSys(Door& door);

}  // namespace hw
