// hot_keys — the table of sysop keys: time, level, switches, help, display, shell, chat,
// the PCBoard node flag and the end key. Changes stay in the caller record until the
// drop file is written back; nothing here writes to the caller except through chat/shell.
#include "kit/console/hot_keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "kit/console/chat.h"
#include "kit/console/shell.h"
#include "kit/console/status_lines.h"
#include "kit/core/hngwrk.h"
#include "kit/core/session/end_door.h"

namespace hw {
namespace {

enum KeyCodes : int {
    kEscKey = 27,
    kAltX = 0x2D00,
    kAltN = 0x3100,
    kF3 = 0x3D00,
    kF4 = 0x3E00,
    kF5 = 0x3F00,
    kF7 = 0x4100,
    kF8 = 0x4200,
    kF9 = 0x4300,
    kF10 = 0x4400,
    kHome = 0x4700,
    kUp = 0x4800,
    kLeft = 0x4B00,
    kRight = 0x4D00,
    kDown = 0x5000,
};

// The time and level keys have no bounds of their own, but a number held down at its end
// stays there: turning round would take all the time the sysop meant to give.
template <class T>
void Step(T& value, int64_t by) {
    value = static_cast<T>(std::clamp<int64_t>(int64_t{value} + by, std::numeric_limits<T>::min(),
                                               std::numeric_limits<T>::max()));
}

void Flip(Flag& flag) { flag = flag == -1 ? 0 : -1; }

// A switch key shows the help with the switch's new setting.
void FlipAndShowHelp(Door& door, Flag& flag) {
    Flip(flag);
    door.rec.helpLineShown = 0;
    ToggleHelpLine(door);
}

void ToggleNodeFlag(Door& door, const char* mark) {
    CallerRecord& rec = door.rec;
    if (rec.dropFileKind != 1 && rec.dropFileKind != 2) return;
    rec.sysopNextFlag = rec.sysopNextFlag == mark ? " " : mark;
    if (rec.localDisplay != 0) UpdateStatusLine(door);
}

// F9: the local screen goes dark, or comes back with the status lines (rows 1-23 stay
// blank until new output arrives).
void ToggleLocalDisplay(Door& door) {
    CallerRecord& rec = door.rec;
    LocalConsole& con = door.console;
    if (rec.localDisplay == 0) {
        rec.localDisplay = -1;
        con.SetWindow(1, 25);
        con.SetCursor(24, 1);
        for (int row = 24; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) con.PutCell(row, col, ' ', PcAttr(0, 7));
        con.SetAttr(PcAttr(7, 0));
        con.SetWindow(1, 23);
        con.SetCursor(1, 1);
        UpdateStatusLine(door);
    } else {
        rec.localDisplay = 0;
        con.SetWindow(1, 25);
        con.SetAttr(PcAttr(7, 0));
        con.SetCursor(1, 1);
        con.ShowCursor(false);
        con.ClearWindow();
    }
}

}  // namespace

bool DispatchHotKey(Door& door) {
    return Guard(door, [&]() -> bool {
        CallerRecord& rec = door.rec;
        switch (static_cast<uint16_t>(rec.lastKeyCode)) {
            case kUp:
                Step(rec.sysopTimeAdjust, -5);
                UpdateStatusLine(door);
                break;
            case kDown:
                Step(rec.sysopTimeAdjust, 5);
                UpdateStatusLine(door);
                break;
            case kLeft:
                Step(rec.securityLevel, -1);
                UpdateStatusLine(door);
                break;
            case kRight:
                Step(rec.securityLevel, 1);
                UpdateStatusLine(door);
                break;
            case kEscKey:
                return rec.chatActive == 1;
            case kHome:
                ToggleHelpLine(door);
                break;
            case kF3:
                FlipAndShowHelp(door, rec.printerOn);
                break;
            case kF4:
                FlipAndShowHelp(door, rec.pageBell);
                break;
            case kF5:
                SysopShell(door);
                break;
            case kF7:
                FlipAndShowHelp(door, rec.callerAlarm);
                break;
            case kF8:
                EndDoor(door, "Y");
            case kF9:
                ToggleLocalDisplay(door);
                break;
            case kF10:
                if (rec.chatActive != 1) SysopChat(door);
                break;
            case kAltX:
                ToggleNodeFlag(door, "X");
                break;
            case kAltN:
                ToggleNodeFlag(door, "N");
                break;
            default:
                break;
        }
        return false;
    });
}

}  // namespace hw
