// clreol — erases a line of the door's text area from a position to its end, on the local
// screen and on the caller's, and leaves both cursors where the kit expects them.
#include "kit/display/clreol.h"

#include <string>

#include "kit/display/display.h"
#include "kit/serial/serial.h"

namespace hw {

void ClrEol(Door& door, int16_t row, int16_t col, int16_t bg) {
    Guard(door, [&] {
        if (row < 1 || row > 23 || col < 1 || col > 80) return;
        CallerRecord& r = door.rec;
        const std::string erase = ColorSequence(door, 15, bg) + "\x1b[0K";

        if (r.localDisplay) {
            // No line end after the erase here: on row 23 it would scroll the sysop's text
            // area, which the caller's screen does not do. The cursor is placed below anyway.
            door.console.SetCursor(row, col);
            door.console.Write(erase);
        }
        if (!r.localMode) {
            DisplayText(door, std::string_view(), {.fg = 0, .row = row, .col = col});
            SerialWrite(door, erase);
        }
        DisplayText(door, std::string_view(), {.fg = 0, .row = r.cursorRow, .col = r.cursorCol});
        door.console.SetCursor(r.cursorRow, r.cursorCol);
    });
}

}  // namespace hw
