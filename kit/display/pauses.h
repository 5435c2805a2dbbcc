// pauses — the ready-made pause prompts: PressEnter, PressEnterColor, ContinueOrExit. For an
// ANSI caller the prompt sits centred on row 23 and is wiped afterwards; a plain caller gets
// it at the cursor and it stays. The key is read with InputLine, so the watch keeps running.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// Waits for Enter.
void PressEnter(Door& door);
/// PressEnter in the door's own colours; marker is the colour-code marker character that
/// colours the word ENTER, which blinks when blinkKey is 1.
void PressEnterColor(Door& door, int16_t fg, int16_t bg, int16_t blinkKey, std::string_view marker);
/// Waits for one key; inputText holds it ("E"/"e" asks to stop, Enter leaves it empty).
void ContinueOrExit(Door& door);

}  // namespace hw
