// display_rig — a door for the display tests: manual clock, scripted line, headless console
// and a second TextScreen that stands in for the caller's ANSI terminal (it is fed every byte
// that reaches the line). The caller is connected, takes ANSI colour, and has time left.
#pragma once

#include <string>

#include "kit/console/headless_console.h"
#include "kit/console/text_screen.h"
#include "kit/core/door.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_line.h"
#include "kit/core/session/session.h"

namespace hw::test {

struct DisplayRig {
    ManualClock clock;
    ScriptedLine line;
    HeadlessConsole console;
    TextScreen callerScreen;
    Door door{clock, line, console, {}, SessionHooks()};

    DisplayRig() {
        int16_t word = 0;
        line.Open(1, word, false);
        line.onWrite = [this](ScriptedLine&, std::string_view bytes) { callerScreen.Write(bytes); };
        console.SetWindow(1, 23);
        CallerRecord& r = door.rec;
        r.ansiTerminal = -1;
        r.ansiMode = -1;
        r.localDisplay = -1;
        r.localMode = 0;
        r.cursorRow = 1;
        r.cursorCol = 1;
        r.minutesLeft = 999;
        r.minutesRemaining = 999;
        r.doorStartMinute = 600;  // the clock starts at 10:00
        r.logonMinute = 600;
        r.inactivitySeconds = 240;
        r.bbsName = "Test";
    }
    /// A row of the caller's screen without its trailing blanks.
    std::string CallerRow(int row) const { return Trimmed(callerScreen.RowText(row)); }
    std::string LocalRow(int row) const { return Trimmed(console.RowText(row)); }
    static std::string Trimmed(std::string s) {
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

}  // namespace hw::test
