// watch — the checks the line input makes while it waits: inactivity, the caller's time limit
// and the idle refresh of a serial line; and what carrier loss does. No thread, no timer: it
// acts only when called.
#include "kit/core/session/watch.h"

#include <algorithm>
#include <string>

#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/signals.h"
#include "kit/core/wait.h"
#include "kit/display/display.h"
#include "kit/serial/serial.h"
#include "kit/core/session/end_door.h"
#include "kit/core/session/start_door.h"

namespace hw {

namespace {

bool InRefreshWindow(int32_t idle) {
    return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

// "Keyboard timeout after 4.0 minutes . . .": whole minutes with one leading blank, then the
// hundredths of a minute, rounded down and not zero-padded (90 s is 1.50, 65 s is 1.8).
std::string TimeoutMessage(int16_t seconds) {
    return "Keyboard timeout after " + Digits(seconds / 60) + "." +
           Digits(seconds % 60 * 100 / 60) + " minutes . . .";
}

// Closes the line, waits and opens it again: some modems and drivers stall on a line left
// idle. Closing releases the line without hanging up the caller. The sysop's keys of the
// wait stay queued for the input after it; the BBS's hang-up or stop signal ends the wait at
// once and is the carrier loss it means.
void RefreshLine(Door& door) {
    CallerRecord& rec = door.rec;
    door.carrierNoticeEnabled = false;
    SerialClose(door);
    const int64_t deadline = door.clock.NowMs() + TickSecondsToMs(2);
    while (!HangupSignalled() && door.clock.NowMs() < deadline)
        Wait(door, WaitFor{.stopSignal = true, .deadlineMs = deadline});
    if (HangupSignalled()) {
        HandleCarrierLoss(door);
        return;
    }
    // A line that no longer opens has lost its caller as surely as a dropped carrier; the
    // door ends (or goes local) the same way and the drop file is still written back. In
    // direct mode the line reports that as a run-time error, which the kit's open routine
    // would hand to the error trap, so the line is asked itself here.
    if (rec.useFossil == 1) {
        OpenCallerLine(door);  // the driver's own check and message
    } else {
        try {
            door.line.Open(rec.comPort, rec.irqNumber, false);
        } catch (const RuntimeError&) {
        }
    }
    if (!door.line.IsOpen() || SerialCarrierLost(door)) {
        HandleCarrierLoss(door);
    } else {
        door.carrierNoticeEnabled = true;
        rec.localMode = 0;
    }
}

int16_t InactivityLimit(int16_t seconds) { return seconds < 60 ? int16_t{300} : seconds; }

// The refresh of a line left idle: for a serial device the door opened by path, while a
// caller is on it or was (after a carrier loss the door went on locally, and a refresh that
// finds the carrier again hands it back). Whatever else the line is, there is nothing to
// refresh, and the door goes on watching it.
bool RefreshApplies(const Door& door) {
    const CallerRecord& rec = door.rec;
    return (rec.localMode == 0 || rec.baudText != "LOCAL") && door.line.RefreshesWhenIdle();
}

}  // namespace

int32_t SecondsUntilWatchDue(Door& door, int32_t lastKeyTime) {
    const CallerRecord& rec = door.rec;
    if (lastKeyTime < 1 || rec.minutesRemaining < 2) return 0;
    const int32_t now = SecondsOfDay(door);
    const int32_t idle = IdleSeconds(now, lastKeyTime);
    int32_t due = InactivityLimit(rec.inactivitySeconds) + 1 - idle;
    // The time limit: the minute that leaves the caller less than two begins in
    // (60 - seconds) + (remaining - 2) x 60 seconds.
    due = std::min<int32_t>(due, (60 - now % 60) + (rec.minutesRemaining - 2) * 60);
    if (RefreshApplies(door)) {
        for (int32_t windowStart : {50, 110}) {
            if (idle > windowStart + 5) continue;
            due = std::min(due, windowStart - idle);
            break;
        }
    }
    return due < 0 ? 0 : due;
}

void TimeCheck(Door& door, int32_t& lastKeyTime) {
    Guard(door, [&] {
        CallerRecord& rec = door.rec;
        if (lastKeyTime < 1) lastKeyTime = SecondsOfDay(door);
        const int32_t idle = IdleSeconds(SecondsOfDay(door), lastKeyTime);
        rec.inactivitySeconds = InactivityLimit(rec.inactivitySeconds);

        if (idle > rec.inactivitySeconds) {
            NewLines(door, 2);
            DisplayText(door, TimeoutMessage(rec.inactivitySeconds),
                        {.fg = 12, .beep = 1, .newline = 1, .centre = 1});
            WaitSeconds(door, 3);
            EndDoor(door, "Y");
        }
        if (rec.minutesRemaining < 2) {
            NewLines(door, 1);
            DisplayText(door, std::string_view("Sorry, but your time has expired!"),
                        {.fg = 12, .beep = 1, .newline = 1, .centre = 1});
            EndDoor(door, "Y");
        }
        door.console.SetCursor(rec.cursorRow, rec.cursorCol);

        if (InRefreshWindow(idle) && RefreshApplies(door)) RefreshLine(door);
    });
}

void HandleCarrierLoss(Door& door) {
    Guard(door, [&] {
        CallerRecord& rec = door.rec;
        rec.carrierLost = 1;
        if (rec.endOnCarrierLoss == 0) {
            // The door goes on for the sysop's keyboard; on a serial device, a later line
            // refresh that finds the carrier again hands it back to the caller.
            rec.localMode = 1;
            door.carrierNoticeEnabled = false;
            SerialClose(door);
            return;
        }
        if (rec.localDisplay != 0) {
            int16_t bg = 0;
            ClearScreen(door, bg);
            LocalConsole& console = door.console;
            console.SetCursor(10, 20);
            console.SetAttr(PcAttr(12, 0));
            console.Write("Carrier lost ...");
            console.SetAttr(PcAttr(11, 0));
            console.Write(" Loading " + rec.bbsName);
            console.NewLine();
        }
        door.console.Notice("Carrier lost ... Loading " + rec.bbsName);
        EndDoor(door, "N");
    });
}

}  // namespace hw
