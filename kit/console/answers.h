// answers — the everyday questions of a door, each one key: GetAnswer takes a key out of a
// set, HotKeyMenu shows a menu and takes its key, also while the menu is still being drawn.
// Both wait only in InputLine, so the watch, the sysop's keys and the status refresh run.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// GetAnswer's settings by name: GetAnswer(door, {.keys = "YNQ", .prompt = "Again? "}).
/// The members keep InputLine's order, which designated initializers must follow; the
/// prompt and keys are viewed, not copied.
struct GetAnswerOptions {
    std::string_view keys = "YN";  ///< the keys taken, in the form they are returned
    int32_t timeoutSecs = 0;       ///< 0: no time-out of its own
    int16_t echoFg = 15;
    int16_t echoBg = 0;
    std::string_view prompt = "";
    int16_t promptFg = 15;
    int16_t promptBg = 0;
    int16_t promptRow = 0;
    int16_t promptCol = 0;
    int16_t echo = 1;  ///< 1: the key is echoed and the line ended, as InputLine of length 1
};

/// Shows the prompt, then waits for one key of keys from the caller or the local keyboard,
/// without Enter; letters match in either case. Any other key is ignored. Returns the key
/// as keys has it, also in door.rec.inputText; on the time-out '\0' with inputText "-1", and
/// '\0' with inputText "" once the carrier is lost with endOnCarrierLoss off.
char GetAnswer(Door& door, const GetAnswerOptions& options = {});

/// HotKeyMenu's settings by name. The menu is a display file (chosen for the caller's
/// terminal as DisplayFileFor does: "MAIN" shows MAIN.ANS or MAIN.ASC) or, when file is
/// empty, text: lines parted by "\n", written with colour codes on in fg.
struct HotKeyMenuOptions {
    std::string_view keys = "";
    std::string_view file = "";
    std::string_view text = "";
    int16_t fg = 15;
    int16_t clear = 1;  ///< 1: clear the screen first
    std::string_view prompt = "";
    int16_t promptFg = 15;
    int32_t timeoutSecs = 0;
};

/// Draws the menu and returns its first key, as GetAnswer does (echoed, in inputText). A key
/// of the set that comes while the menu is being drawn ends the drawing, and the prompt is
/// not shown; other keys are dropped, the sysop's keys still act. A missing file draws
/// nothing but the prompt.
char HotKeyMenu(Door& door, const HotKeyMenuOptions& options);

}  // namespace hw
