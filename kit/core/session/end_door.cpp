// end_door — the one normal end of a door: goodbye lines, the drop-file write-back, the
// optional hang-up with its exit code, the log line of an unresolved application error and
// the release of the line. It never returns; RunDoor receives the exit code.
#include "kit/core/session/end_door.h"

#include <string>
#include <string_view>

#include "kit/core/command_line.h"
#include "kit/core/session/error_trap.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/time_text.h"
#include "kit/display/display.h"
#include "kit/dropfiles/putsys.h"
#include "kit/serial/serial.h"

namespace hw {

namespace {

// Leading blanks that centre a line for a caller without ANSI, from the length of the
// visible text (cut to 78): (80 - length) / 2, halves to the even neighbour.
std::string CentringBlanks(size_t visibleLength) {
    if (visibleLength > 78) visibleLength = 78;
    const double p = RoundHalfEven((80.0 - static_cast<double>(visibleLength)) / 2.0);
    return std::string(static_cast<size_t>(p), ' ');
}

void Goodbye(Door& door) {
    CallerRecord& rec = door.rec;
    const bool ansi = rec.ansiTerminal != 0;
    const std::string bbs = Trim(rec.bbsName);

    NewLines(door, 1);
    std::string thanks = "Thank you for using ^" + rec.doorTitle + "^";
    if (ansi) {
        DisplayText(door, thanks, {.fg = 14, .newline = 1, .centre = 1, .codes = 1});
    } else {
        std::string pad = CentringBlanks(std::string_view("Thank YOU FOR USING ").size() +
                                         rec.doorTitle.size());
        DisplayText(door, pad + thanks, {.fg = 14, .newline = 1, .codes = 1});
    }

    NewLines(door, 1);
    std::string wait = "Please wait while |" + bbs + "| reloads.";
    if (ansi) {
        DisplayText(door, wait, {.fg = 11, .centre = 1, .codes = 1});
    } else {
        std::string pad = CentringBlanks(std::string_view("PLEASE WAIT WHILE ").size() +
                                         bbs.size() + std::string_view(" RELOADS.").size());
        DisplayText(door, pad + wait, {.fg = 11, .codes = 1});
    }
    DisplayText(door, std::string_view(" "), {.newline = 1});
}

void Farewell(Door& door) {
    CallerRecord& rec = door.rec;
    const auto kind = static_cast<DropFileKind>(rec.dropFileKind);
    SetExitCode(door, kind == DropFileKind::CallinfoBbs || kind == DropFileKind::UserinfoDat ? 1
                                                                                             : 62);
    const std::string used =
        rec.minutesUsed < 0 ? Digits(rec.minutesUsed) : " " + Digits(rec.minutesUsed);
    NewLines(door, 1);
    DisplayText(door, "Minutes Used:" + used, {.fg = 11, .newline = 1});
    NewLines(door, 1);
    DisplayText(door, "Thanks for calling, " + rec.firstName + "!", {.fg = 10, .newline = 1});

    if (rec.localMode != 0) return;
    // The kit's own hang-up must not look like the caller going away.
    door.carrierNoticeEnabled = false;
    WaitSeconds(door, 2);
    SerialSetDtr(door, 0);
    WaitSeconds(door, 2);
    SerialSetDtr(door, 1);
    WaitSeconds(door, 2);
    SerialWrite(door, "ATH1\r\n");
    WaitSeconds(door, 2);
}

void LogUnresolvedError(Door& door) {
    if (!door.unresolvedError) return;
    const LocalTime now = door.clock.Local();
    AppendErrorLog(door, "Hingework: ERROR # " + NumberStyle(door.unresolvedError->number) +
                             " AT LINE " + NumberStyle(door.unresolvedError->location) + " ON " +
                             LongDateText(now) + " AT " + HourMinuteSecondText(now));
    door.unresolvedError.reset();
}

}  // namespace

void EndDoor(Door& door, std::string_view how) {
    Guard(door, [&] {
        CallerRecord& rec = door.rec;
        const std::string mode = Upper(how);

        if (MentionsLocal(rec.commandLine)) {
            // Local test mode: no goodbye, no drop file, no hang-up.
            door.console.NewLine();
            door.console.Write("Returning you to DOS");
            door.console.NewLine();
        } else {
            if (mode == "Y") Goodbye(door);
            if (mode == "G") rec.hangUpAfterExit = 1;
            // Behind a console nobody watches no status refresh has kept the minutes up to
            // date; they are worked out now, as the refresh would have.
            if (!door.console.Watched()) RefreshTimes(door);
            // A file swapped in for the drop file while the door ran is someone else's.
            if (std::string why; DropFileStillOwn(door, why)) {
                PutSys(door);
            } else {
                AppendErrorLog(door, why);
                door.console.Notice(why);
            }
            if (rec.hangUpAfterExit == 1) Farewell(door);
        }

        LogUnresolvedError(door);
        if (rec.localMode == 0) SerialClose(door);
        door.console.Present();
        throw DoorEnded{door.exitCode};
    });
    throw DoorEnded{door.exitCode};  // not reached: the body always throws
}

}  // namespace hw
