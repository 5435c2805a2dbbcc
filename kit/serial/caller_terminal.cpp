// caller_terminal — see the header.
#include "kit/serial/caller_terminal.h"

#include <algorithm>

#include "kit/core/numbers.h"
#include "kit/serial/line_settings.h"

namespace hw {
namespace {

// The record holds sizes up to 999, as a screen of any real terminal fits.
int16_t SizeValue(int n) { return static_cast<int16_t>(std::clamp(n, 0, 999)); }

struct Size {
    int columns{0}, rows{0};
};

// The first source that says a size, in the order of the header.
Size CallerSize(const DropTerminalWord& word, const CallerTerminal& line) {
    if (word.columns > 0 && word.rows > 0) return {word.columns, word.rows};
    if (line.columns > 0 && line.rows > 0) return {line.columns, line.rows};
    if (line.windowColumns > 0 && line.windowRows > 0) return {line.windowColumns, line.windowRows};
    return {};
}

}  // namespace

CharsetChoice ChooseCallerCharset(const EnvLookup& env, const DropTerminalWord& word) {
    const std::string raw = env("HNGWRK_CHARSET");
    const CharsetSetting setting = CallerLineSettingsFrom(env).charset;
    if (!raw.empty() && setting != CharsetSetting::Auto) {
        const bool utf8 = setting == CharsetSetting::Utf8;
        return {utf8, false, std::string(utf8 ? "utf8" : "cp437") + " (HNGWRK_CHARSET=" + raw + ")"};
    }
    if (word.utf8)
        return {*word.utf8, false,
                std::string(*word.utf8 ? "utf8" : "cp437") + " (the drop file's encoding " +
                    word.encoding + ")"};
    if (setting == CharsetSetting::Auto)
        return {false, true, "auto (decided by the probe when the caller connects)"};
    return {false, false, "cp437 (HNGWRK_CHARSET is not set)"};
}

bool CharsetLeftToProbe(const Door& door) {
    return ChooseCallerCharset(door.env, door.drop.terminal).leftToProbe;
}

void DecideCallerTerminal(Door& door, const TerminalStart& options) {
    CallerRecord& rec = door.rec;
    if (options.graphicsFromDropFile && rec.ansiMode) rec.ansiTerminal = -1;
    if (rec.localMode != 1 && door.line.IsOpen()) {
        // Until a probe decides otherwise, CP437 where it is left to the probe.
        door.line.SetCallerUtf8(ChooseCallerCharset(door.env, door.drop.terminal).utf8);
    }
    NoteCallerTerminal(door);
}

void NoteCallerTerminal(Door& door) {
    const CallerTerminal t = door.line.Terminal();
    CallerRecord& r = door.rec;
    if (const Size size = CallerSize(door.drop.terminal, t); size.columns > 0) {
        r.terminalColumns = SizeValue(size.columns);
        r.terminalRows = SizeValue(size.rows);
    }
    if (!t.type.empty()) r.terminalType = t.type;
    r.terminalUtf8 = t.utf8 ? 1 : 0;
}

}  // namespace hw
