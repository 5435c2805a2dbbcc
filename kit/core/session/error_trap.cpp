// error_trap — the end of a door after a run-time fault: the error banner and text on the
// local screen, one line appended to HNGWRK.ERR, exit code 0. It never says goodbye to the
// caller, never writes the drop file back and never hangs up.
#include "kit/core/session/error_trap.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/time_text.h"
#include "kit/core/wait.h"

namespace hw {

namespace {


// Waits up to two seconds (36 ticks of the PC clock) or until a local key arrives.
void WaitForKeyOrTwoSeconds(Door& door) {
    LocalConsole& console = door.console;
    const int64_t deadline = door.clock.NowMs() + TickSecondsToMs(2);
    while (console.ReadKey().empty()) {
        int64_t now = door.clock.NowMs();
        if (now >= deadline) return;
        Wait(door, WaitFor{.keys = true, .deadlineMs = deadline});
    }
}

}  // namespace


void AppendErrorLog(Door& door, std::string_view line) {
    // One write of the whole line to a descriptor opened with O_APPEND: the kernel places it
    // at the end in one piece, so nodes sharing the log never mix their lines.
    std::string bytes(line);
    bytes += "\r\n";
    std::string path = ResolvePath(door.errorLogPath);
    // Without waiting: a FIFO nobody reads in the log's place must not hold the end.
    const Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                       0644));
    if (fd.get() < 0) return;  // the door is ending anyway; nothing better can be done here
    ssize_t n;
    do {
        n = ::write(fd.get(), bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
}

void ErrorTrap(Door& door, int16_t number, int16_t location, std::string_view detail) {
    // The trap is the end: the carrier notice must not run the carrier-loss ending on top.
    door.carrierNoticeEnabled = false;
    const std::string text = ErrorText(number);

    LocalConsole& console = door.console;
    console.SetWindow(1, 23);
    console.SetAttr(PcAttr(7, 0));
    console.ClearWindow();
    console.Bell();
    BigLetters(door, "ERROR!", "#", 8, 20, 207);
    console.SetCursor(20, 20);
    int16_t attr = 0;
    MakeAttribute(28, 0, attr);  // blinking light red
    console.SetAttr(static_cast<uint8_t>(attr));
    console.Write(text);
    console.SetAttr(PcAttr(15, 0));
    console.Write("  Aborting.......");
    console.NewLine();
    console.Notice("ERROR! " + text + " (error " + std::to_string(number) + " at location " +
                   std::to_string(location) + ")  Aborting");
    if (!detail.empty()) {
        console.SetAttr(PcAttr(7, 0));
        console.SetCursor(21, 1);
        console.Write(detail.substr(0, 80));
        console.NewLine();
        console.Notice(detail);
    }
    console.Present();

    WaitForKeyOrTwoSeconds(door);

    const LocalTime now = door.clock.Local();
    AppendErrorLog(door, "Hingework: ERROR # " + NumberStyle(number) + " in Line" +
                             NumberStyle(location) + " ON " + LongDateText(now) + " AT " + HourMinuteSecondText(now));

    // The line is released, not hung up: the BBS takes the caller back when the door ends.
    if (door.line.IsOpen()) door.line.Close();
    throw DoorEnded{0};
}

}  // namespace hw
