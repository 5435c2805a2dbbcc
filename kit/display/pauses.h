// pauses — the ready-made pause prompts: PressEnter, PressEnterColor, ContinueOrExit.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

void PressEnter(Door& door);
void PressEnterColor(Door& door, int16_t fg, int16_t bg, std::string_view marker);
/// Waits for one key; inputText holds it ("E"/"e" asks to stop).
void ContinueOrExit(Door& door);

}  // namespace hw
