// hot_keys — the table of sysop keys: time, level, switches, help, display, shell, chat,
// the PCBoard node flag and the end key. Changes stay in the caller record until the
// drop file is written back; nothing here writes to the caller except through chat/shell.
#include "kit/console/hot_keys.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "kit/console/chat.h"
#include "kit/console/keys.h"
#include "kit/console/shell.h"
#include "kit/console/status_lines.h"
#include "kit/core/hngwrk.h"
#include "kit/core/session/end_door.h"

namespace hw {
namespace {

// The key codes the table acts on: ESC, and the extended keys by their scan codes.
enum KeyCodes : int {
    kEscKey = 27,
    kAltX = ExtendedKeyCode(scan::kAltX),
    kAltN = ExtendedKeyCode(scan::kAltN),
    kF3 = ExtendedKeyCode(scan::kF3),
    kF4 = ExtendedKeyCode(scan::kF4),
    kF5 = ExtendedKeyCode(scan::kF5),
    kF7 = ExtendedKeyCode(scan::kF7),
    kF8 = ExtendedKeyCode(scan::kF8),
    kF9 = ExtendedKeyCode(scan::kF9),
    kF10 = ExtendedKeyCode(scan::kF10),
    kHome = ExtendedKeyCode(scan::kHome),
    kUp = ExtendedKeyCode(scan::kUp),
    kLeft = ExtendedKeyCode(scan::kLeft),
    kRight = ExtendedKeyCode(scan::kRight),
    kDown = ExtendedKeyCode(scan::kDown),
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
    if (!IsPcboardKind(rec.dropFileKind)) return;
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
                door.endKeyUsed = true;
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
