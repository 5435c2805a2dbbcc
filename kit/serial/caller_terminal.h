// caller_terminal — the one place that decides what the caller's terminal is: its charset,
// its size and (when the door asks) its graphics. Start-up decides once the line is open;
// graphics detection and a door's later look at the line come back here, so every source
// is weighed in one order:
//   charset: HNGWRK_CHARSET when set to a charset; the drop file's encoding; the probe
//            (HNGWRK_CHARSET=auto, when the door runs graphics detection); else CP437;
//   size:    the drop file's size; the telnet client's window size; the pty's own size;
//   graphics: the probe (the door's DetectGraphics), or, when the door asks for it, the
//            drop file's graphics word as the terminal's answer.
// The record's terminalColumns and terminalRows stay 0 while nothing has said a size.
#pragma once

#include <string>

#include "kit/core/door.h"
#include "kit/core/environment.h"

namespace hw {

/// What a door asks of the start-up decision.
struct TerminalStart {
    /// The drop file's graphics word (ansiMode) counts as the terminal's answer: the door
    /// gets ANSI positioning and screens without running the probe. Off, only the probe
    /// (DetectGraphics) sets ansiTerminal.
    bool graphicsFromDropFile{false};
};

/// The charset the caller gets, and why (for the sysop: `lhall --check`).
struct CharsetChoice {
    bool utf8{false};
    bool leftToProbe{false};  ///< HNGWRK_CHARSET=auto and the drop file said nothing
    std::string why;
};

/// The charset rule on its own: HNGWRK_CHARSET set to anything but auto decides (utf8, else
/// cp437); unset or auto, the drop file's encoding decides where it is one the door knows;
/// then auto leaves it to the probe, and unset is CP437.
CharsetChoice ChooseCallerCharset(const EnvLookup& env, const DropTerminalWord& word);

/// True when graphics detection is to find the charset (ChooseCallerCharset's leftToProbe).
bool CharsetLeftToProbe(const Door& door);

/// The decision at start, once the line is open (or in local mode, with none): the line and
/// the record's terminalUtf8 take the charset, so a UTF-8 caller's first key is read as
/// UTF-8 in every door; the size as far as it is known yet; the graphics as options says.
void DecideCallerTerminal(Door& door, const TerminalStart& options = {});

/// The record brought up to what is known now, by the same order: terminalColumns and
/// terminalRows (left as they are when nothing says a size), terminalType (left when the
/// line does not know it) and terminalUtf8 (what the line sends). Graphics detection ends
/// with it; a door may call it after the first input, when a telnet client has answered.
void NoteCallerTerminal(Door& door);

}  // namespace hw
