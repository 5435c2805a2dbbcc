// error_trap — the end of a door after a run-time fault: the error banner and text on the
// local screen, one line appended to HNGWRK.ERR, exit code 0. It never says goodbye to the
// caller, never writes the drop file back and never hangs up.
#include "kit/core/error_trap.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"

namespace hw {

namespace {

struct ErrorEntry {
    int16_t number;
    const char* text;
};

// Numbers 1, 3, 4, 26, 29, 30 and 50 name faults in a program's control structure that this
// system cannot raise; they keep texts of their own so a log line never reads "Undefined".
constexpr std::array kErrorTexts{
    ErrorEntry{1, "Loop end without loop start"},
    ErrorEntry{2, "Syntax Error"},
    ErrorEntry{3, "Return without call"},
    ErrorEntry{4, "Out of data"},
    ErrorEntry{5, "Illegal Function Call"},
    ErrorEntry{6, "Overflow"},
    ErrorEntry{7, "Out of Memory"},
    ErrorEntry{9, "Subscript out of range"},
    ErrorEntry{10, "Duplicate Definition"},
    ErrorEntry{11, "Division by Zero"},
    ErrorEntry{13, "Type Mismatch"},
    ErrorEntry{14, "Out of String Space"},
    ErrorEntry{24, "Device Timeout"},
    ErrorEntry{26, "Loop start without loop end"},
    ErrorEntry{29, "Repeat without repeat end"},
    ErrorEntry{30, "Repeat end without repeat"},
    ErrorEntry{50, "Field overflow"},
    ErrorEntry{52, "Bad File Number"},
    ErrorEntry{53, "File not found"},
    ErrorEntry{54, "Bad File Mode"},
    ErrorEntry{55, "File already OPEN"},
    ErrorEntry{57, "Device I/O Error"},
    ErrorEntry{58, "File Already Exists"},
    ErrorEntry{61, "Disk Full"},
    ErrorEntry{62, "Input Past End"},
    ErrorEntry{63, "Bad record number"},
    ErrorEntry{64, "Bad file name"},
    ErrorEntry{68, "Device unavailable"},
    ErrorEntry{70, "Permission denied"},
    ErrorEntry{75, "Path/File access error"},
    ErrorEntry{76, "Path not found"},
};

std::string TwoDigits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// Waits up to two seconds (36 ticks of the PC clock) or until a local key arrives.
void WaitForKeyOrTwoSeconds(Door& door) {
    LocalConsole& console = door.console;
    const int64_t deadline = door.clock.NowMs() + 2 * 18 * 10000 / 182;
    while (console.ReadKey().empty()) {
        int64_t now = door.clock.NowMs();
        if (now >= deadline) return;
        int64_t until = deadline;
        int64_t keyDeadline = console.KeyDeadlineMs();
        if (keyDeadline >= 0 && keyDeadline < until) until = keyDeadline;
        pollfd fds[1] = {{console.InputFd(), POLLIN, 0}};
        std::span<pollfd> watch(fds, console.InputFd() >= 0 ? 1 : 0);
        door.clock.WaitReadable(watch, until);
    }
}

}  // namespace

std::string ErrorText(int16_t number) {
    for (const ErrorEntry& e : kErrorTexts)
        if (e.number == number) return e.text;
    return "Undefined error";
}

std::string LogDate(const LocalTime& t) {
    return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + std::to_string(t.year);
}

std::string LogTime(const LocalTime& t) {
    return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

void AppendErrorLog(Door& door, std::string_view line) {
    // One write of the whole line to a descriptor opened with O_APPEND: the kernel places it
    // at the end in one piece, so nodes sharing the log never mix their lines.
    std::string bytes(line);
    bytes += "\r\n";
    std::string path = ResolvePath(door.errorLogPath);
    // Without waiting: a FIFO nobody reads in the log's place must not hold the end.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0644);
    if (fd < 0) return;  // the door is ending anyway; nothing better can be done here
    ssize_t n;
    do {
        n = ::write(fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    ::close(fd);
}

void ErrorTrap(Door& door, int16_t number, int16_t location) {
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
    console.Present();

    WaitForKeyOrTwoSeconds(door);

    const LocalTime now = door.clock.Local();
    AppendErrorLog(door, "Hingework: ERROR # " + NumberStyle(number) + " in Line" +
                             NumberStyle(location) + " ON " + LogDate(now) + " AT " + LogTime(now));

    // The line is released, not hung up: the BBS takes the caller back when the door ends.
    if (door.line.IsOpen()) door.line.Close();
    throw DoorEnded{0};
}

}  // namespace hw
