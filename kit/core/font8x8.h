// font8x8 — the PC's 8x8 character shapes for characters 0-127, used for the large letters
// on the local screen. Data only.
#pragma once

#include <cstdint>

namespace hw {

/// Glyph c, row r (0 = top): bit 7 is the leftmost cell.
extern const uint8_t kFont8x8[128][8];

}  // namespace hw
