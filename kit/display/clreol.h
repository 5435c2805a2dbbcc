// clreol — erase a line from a position to its end on both screens.
#pragma once

#include <cstdint>

#include "kit/core/door.h"

namespace hw {

void ClrEol(Door& door, int16_t row, int16_t col, int16_t bg);

}  // namespace hw
