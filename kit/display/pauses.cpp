// pauses — the three pause prompts. They only write through the colour-code writer and wait
// in InputLine; the kit's cursor is put back after an ANSI prompt is wiped.
#include "kit/display/pauses.h"

#include <string>

#include "kit/console/input_line.h"
#include "kit/display/clreol.h"
#include "kit/display/display.h"

namespace hw {
namespace {

constexpr int16_t kPromptRow = 23;

// The kit's cursor as it was before an ANSI prompt, put back once the prompt is wiped.
struct SavedCursor {
    int16_t row, col;
};

void WipePrompt(Door& door, SavedCursor saved) {
    ClrEol(door, kPromptRow, 1, 0);
    door.rec.cursorRow = saved.row;
    door.rec.cursorCol = saved.col;
    door.console.SetCursor(saved.row, saved.col);
}

void PlainPressPrompt(Door& door) {
    if (door.rec.cursorRow < kPromptRow) NewLines(door, 1);
    DisplayText(door, std::string(27, ' ') + " Press <ENTER> to Continue ");
}

// Shows the prompt (ANSI text, or the plain one) and waits for Enter.
void PressPrompt(Door& door, std::string_view ansiText, int16_t fg, int16_t bg) {
    CallerRecord& r = door.rec;
    const bool ansi = r.ansiTerminal != 0;
    SavedCursor saved{r.cursorRow, r.cursorCol};
    if (ansi) {
        ClrEol(door, kPromptRow, 1, 0);
        DisplayText(door, ansiText,
                    {.fg = fg, .bg = bg, .row = kPromptRow, .col = 1, .centre = 1, .codes = 1});
    } else {
        PlainPressPrompt(door);
    }
    r.skipNewLine = 1;
    InputLine(door, 80, 0, 0, 0, 0, "", 11, 0, 0, 0, 0);
    if (ansi) WipePrompt(door, saved);
}

}  // namespace

void PressEnter(Door& door) {
    Guard(door, [&] {
        if (door.rec.cursorRow == kPromptRow) NewLines(door, 1);
        PressPrompt(door, " Press <%}ENTER}> to Continue ", 12, 0);
    });
}

void PressEnterColor(Door& door, int16_t fg, int16_t bg, int16_t blinkKey, std::string_view marker) {
    Guard(door, [&] {
        std::string text = " Press <";
        if (blinkKey == 1) text += '%';
        text += marker;
        text += "ENTER";
        text += marker;
        text += "> to Continue ";
        PressPrompt(door, text, fg, bg);
    });
}

void ContinueOrExit(Door& door) {
    Guard(door, [&] {
        CallerRecord& r = door.rec;
        const bool ansi = r.ansiTerminal != 0;
        if (r.cursorRow == kPromptRow) NewLines(door, 1);
        else if (ansi) ClrEol(door, kPromptRow, 1, 0);

        SavedCursor saved{r.cursorRow, r.cursorCol};
        if (ansi) {
            DisplayText(door, std::string_view(" Press (%}ENTER}) to Continue or (%}E}) to Exit "),
                        {.fg = 12, .row = kPromptRow, .col = 1, .centre = 1, .codes = 1});
        } else {
            if (r.cursorRow < kPromptRow) NewLines(door, 1);
            DisplayText(door, std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit",
                        {.newline = 1});
        }
        r.skipNewLine = 1;
        InputLine(door, 1, 0, 10, 0, 1, "", 11, 0, 0, 0, 0);
        if (ansi) WipePrompt(door, saved);
    });
}

}  // namespace hw
