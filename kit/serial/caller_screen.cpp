// caller_screen — see the header.
#include "kit/serial/caller_screen.h"

#include <charconv>

#include "kit/core/numbers.h"
#include "kit/serial/serial.h"

namespace hw {

bool CompactOutputWanted(std::string_view setting, std::string_view connectSpeed) {
    std::string mode = Upper(std::string(setting));
    if (mode == "EXACT") return false;
    if (mode == "COMPACT") return true;
    long speed = 0;
    const char* end = connectSpeed.data() + connectSpeed.size();
    auto [at, ec] = std::from_chars(connectSpeed.data(), end, speed);
    return ec == std::errc{} && at == end && speed >= 1 && speed <= 9599;
}

void ChooseOutputMode(Door& door) {
    door.callerScreen = CallerScreenState{};
    door.callerScreen.compact = CompactOutputWanted(door.env("HNGWRK_OUTPUT"), door.rec.baudText);
}

std::string CursorTo(Door& door, int row, int col) {
    CallerScreenState& s = door.callerScreen;
    bool there = s.compact && s.cursorKnown && s.row == row && s.col == col;
    s.cursorKnown = true;
    s.row = static_cast<int16_t>(row);
    s.col = static_cast<int16_t>(col);
    if (there) return {};
    return "\x1b[" + Digits(row) + ";" + Digits(col) + "f";
}

// sgr in door.callerScreen names a colour state exactly: what sgr gives after a reset; ""
// when the kit cannot say. A sequence that starts with its own reset sets every attribute;
// the writer's others (bold or blink first) keep the bold or blink an earlier one left.
std::string ColourTo(Door& door, const std::string& sgr) {
    CallerScreenState& s = door.callerScreen;
    if (!s.compact) return sgr;
    const bool owed = s.owesReset;
    s.owesReset = false;
    if (!s.sgr.empty() && s.sgr == sgr) return {};
    const bool full = sgr == kColourReset || sgr.starts_with("\x1b[0;");
    const bool fromPlain = s.sgr == kColourReset || s.sgr.starts_with("\x1b[0;");
    if (owed) {
        // Exact output has its reset there, then sgr.
        std::string out = full || fromPlain ? sgr : std::string(kColourReset) + sgr;
        s.sgr = sgr;
        return out;
    }
    // Exact output meets the same colour here: the same sequence, the same result.
    s.sgr = full || fromPlain ? sgr : std::string();
    return sgr;
}

std::string CloseColour(Door& door, bool known) {
    CallerScreenState& s = door.callerScreen;
    if (s.compact && known && !s.sgr.empty()) {
        if (s.sgr != kColourReset) s.owesReset = true;
        return {};
    }
    s.sgr = kColourReset;
    s.owesReset = false;
    return std::string(kColourReset);
}

void CursorAdvanced(Door& door, std::string_view plain, bool clean) {
    CallerScreenState& s = door.callerScreen;
    if (!s.cursorKnown) return;
    for (char c : plain) clean = clean && OneCell(c);
    // The 80th column leaves the cursor at the margin on some terminals, on the next line
    // on others.
    if (!clean || s.col + static_cast<int>(plain.size()) > 80) {
        s.cursorKnown = false;
        return;
    }
    s.col = static_cast<int16_t>(s.col + static_cast<int>(plain.size()));
}

void CursorLinesDown(Door& door, int rows, bool scrolled) {
    CallerScreenState& s = door.callerScreen;
    if (!s.cursorKnown || scrolled || s.row + rows > 23) {
        s.cursorKnown = false;
        return;
    }
    s.row = static_cast<int16_t>(s.row + rows);
    s.col = 1;
}

std::string SettleColour(Door& door) {
    CallerScreenState& s = door.callerScreen;
    if (!s.compact || !s.owesReset) return {};
    s.sgr = kColourReset;
    s.owesReset = false;
    return std::string(kColourReset);
}

std::string BeforeForeignOutput(Door& door) {
    CallerScreenState& s = door.callerScreen;
    std::string out = SettleColour(door);
    s.cursorKnown = false;
    s.sgr.clear();
    s.owesReset = false;
    return out;
}

void HandCallerScreenOver(Door& door) {
    CallerScreenState& s = door.callerScreen;
    bool reset = s.compact && s.sgr != kColourReset && !door.rec.localMode && door.rec.ansiTerminal;
    BeforeForeignOutput(door);
    if (reset) SerialWrite(door, std::string(kColourReset));
}

}  // namespace hw
