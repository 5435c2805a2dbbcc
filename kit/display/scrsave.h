// scrsave — copies the local screen's 2000 cells into a buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/core/door.h"

namespace hw {

/// Cell k is row k/80+1, column k%80+1; char low byte, attribute high byte.
void ScrSave(Door& door, std::vector<uint16_t>& buffer, int16_t page, int16_t fast);

}  // namespace hw
