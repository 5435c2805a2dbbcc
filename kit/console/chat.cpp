// chat — SysopChat and RepaintScreen. The chat is a nested loop of line inputs inside one
// wait pass, so the time watch, status refresh and sysop keys keep running; it never reads
// keys itself.
#include "kit/console/chat.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "kit/console/input_line.h"
#include "kit/console/status_lines.h"
#include "kit/core/time_text.h"
#include "kit/display/display.h"
#include "kit/display/pauses.h"
#include "kit/display/scrsave.h"

namespace hw {
namespace {



struct Run {
    std::string text;
    int16_t fg{0}, bg{0}, blink{0};
};

// Character 0 shows as a blank on the PC screen. Sent as a byte it (like the other
// characters a terminal acts on: bell, backspace, tab, line feed, return, escape) would be
// dropped or obeyed by both screens and shift the rest of the row, so those go as blanks.
char Printable(uint8_t ch) {
    switch (ch) {
        case 0: case 7: case 8: case 9: case 10: case 13: case 27:
            return ' ';
        default:
            return static_cast<char>(ch);
    }
}

void WriteRun(Door& door, const Run& run, int16_t newline) {
    DisplayText(door, std::string_view(run.text),
                {.fg = run.fg, .bg = run.bg, .blink = run.blink, .newline = newline});
}

}  // namespace

void RepaintScreen(Door& door, const std::vector<uint16_t>& saved) {
    Guard(door, [&] {
        int16_t bg = 0;
        ClearScreen(door, bg);
        auto cell = [&saved](int index) -> uint16_t {
            return index < static_cast<int>(saved.size()) ? saved[index] : uint16_t{0x0720};
        };
        Run run;
        run.fg = static_cast<int16_t>(cell(0) >> 8 & 0x0F);
        run.bg = static_cast<int16_t>(cell(0) >> 12 & 0x07);
        for (int row = 1; row <= 23; ++row) {
            for (int col = 1; col <= 80; ++col) {
                uint16_t c = cell((row - 1) * 80 + col - 1);
                char ch = Printable(static_cast<uint8_t>(c & 0xFF));
                auto fg = static_cast<int16_t>(c >> 8 & 0x0F);
                auto cbg = static_cast<int16_t>(c >> 12 & 0x07);
                auto blink = static_cast<int16_t>(c >> 15 & 1);
                if (fg == run.fg && cbg == run.bg && blink == run.blink) {
                    run.text += ch;
                    continue;
                }
                WriteRun(door, run, 0);
                Run single{std::string(1, ch), fg, cbg, blink};
                WriteRun(door, single, 0);
                run = Run{"", fg, cbg, blink};
            }
            WriteRun(door, run, row < 23 ? 1 : 0);
            run.text.clear();
        }
    });
}

CallerView SaveCallerView(Door& door) {
    CallerView view;
    view.screen.resize(kScreenCells);
    ScrSave(door, view.screen, 0, 1);
    view.row = door.rec.cursorRow;
    view.col = door.rec.cursorCol;
    view.answer = door.rec.inputText;
    return view;
}

void RestoreCallerView(Door& door, const CallerView& view) {
    RepaintScreen(door, view.screen);
    door.rec.cursorRow = view.row;
    door.rec.cursorCol = view.col;
    DisplayText(door, std::string_view{}, {.row = view.row, .col = view.col});
    door.rec.inputText = view.answer;
}

void SysopChat(Door& door) {
    Guard(door, [&] {
        CallerRecord& rec = door.rec;
        const Flag displayBefore = rec.localDisplay;
        rec.localDisplay = -1;
        const CallerView view = SaveCallerView(door);

        int16_t bg = 0;
        ClearScreen(door, bg);
        LocalTime began = door.clock.Local();
        DisplayText(door, "Sysop CHAT active at " + HourMinuteText(began),
                    {.row = rec.cursorRow, .col = rec.cursorCol, .newline = 1});
        const int startMinute = began.hour * 60 + began.minute;
        rec.chatActive = 1;
        ++door.chatsHeld;
        rec.cursorRow = 3;
        rec.cursorCol = 1;

        for (;;) {
            door.console.SetCursor(rec.cursorRow, rec.cursorCol);
            if (rec.inputText == "\x1b") break;
            // Once the caller is gone with endOnCarrierLoss off, every line input returns
            // at once without reading the keyboard, so the sysop's ESC could never arrive.
            if (rec.carrierLost != 0 && rec.endOnCarrierLoss == 0) break;
            InputLine(door, 0, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
        }

        rec.inputText.clear();
        NewLines(door, 2);
        LocalTime ended = door.clock.Local();
        DisplayText(door, "Sysop CHAT ended at " + HourMinuteText(ended),
                    {.row = rec.cursorRow, .col = rec.cursorCol, .newline = 1});
        int minutes = ended.hour * 60 + ended.minute - startMinute;
        if (minutes < 0) minutes += 1440;
        // Held at the end of the number: on top of the most time already given, turning
        // round would take it all away.
        rec.sysopTimeAdjust = static_cast<int16_t>(std::max(rec.sysopTimeAdjust - minutes, -32768));
        UpdateStatusLine(door);

        rec.chatActive = 0;
        rec.localDisplay = displayBefore;
        if (rec.localDisplay == 0) {
            door.console.SetAttr(PcAttr(7, 0));
            door.console.SetWindow(1, 25);
            door.console.ClearWindow();
        }
        PressEnter(door);
        RestoreCallerView(door, view);
    });
}

}  // namespace hw
