// file_view — the text-file pager and the raw-file sender. Reads only the file the door names;
// waits only in the pause prompts, WaitSeconds and the raw sender's final stop-key wait.
#include "kit/display/file_view.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/wait.h"
#include "kit/core/numbers.h"
#include "kit/core/signals.h"
#include "kit/display/display.h"
#include "kit/display/pauses.h"
#include "kit/serial/serial.h"

namespace hw {
namespace {

// Location codes of the steps that read files, for the error log.
constexpr int16_t kLocShowTextFile = 310;
constexpr int16_t kLocSendRawFile = 320;

constexpr size_t kRawBlock = 256;
constexpr int kLinesPerPage = 21;

// Drops the local keys already waiting; a bounded number, so a stuck key cannot hold it.
void DropTypedAheadKeys(Door& door) {
    for (int k = 0; k < 256; ++k)
        if (door.console.ReadKey().empty()) return;
}

void FileNotFound(Door& door) {
    NewLines(door, 1);
    DisplayText(door, std::string_view("File not found!"),
                {.fg = 12, .beep = 1, .newline = 1, .centre = 1});
    WaitSeconds(door, 2);
}

// A line that moves the cursor makes the file a screen that must go out in one piece.
bool MovesTheCursor(std::string_view line) {
    const std::string upper = Upper(line);
    for (char c : std::string_view("ABCDS")) {
        const char seq[] = {'\x1b', '[', c, '\0'};
        if (upper.find(seq) != std::string::npos) return true;
    }
    return false;
}

void SendScreenFile(Door& door, const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line;
    if (door.rec.localDisplay) {
        door.console.Write(joined);
        door.console.NewLine();
    }
    if (!door.rec.localMode) {
        joined += '\0';
        SerialWrite(door, joined);
    }
    door.rec.cursorRow = static_cast<int16_t>(lines.size());
}

void PageTextFile(Door& door, const std::vector<std::string>& lines, int16_t mode) {
    CallerRecord& r = door.rec;
    int page = 1;
    for (const std::string& line : lines) {
        if (mode == 2) {
            DisplayText(door, std::string_view(line), {.row = r.cursorRow, .col = r.cursorCol});
        } else {
            if (r.localDisplay) {
                door.console.SetAttr(PcAttr(15, 0));
                door.console.Write(line);
                door.console.NewLine();
            }
            if (!r.localMode) {
                std::string out = line;
                out += '\0';
                out += "\r\n";
                SerialWrite(door, out);
            }
        }
        r.cursorRow = static_cast<int16_t>(r.cursorRow + 1);
        r.cursorCol = 1;
        if (++page == kLinesPerPage + 1) {
            ContinueOrExit(door);
            if (Upper(r.inputText) == "E") return;
            page = 1;
            int16_t bg = 0;
            ClearScreen(door, bg);
        }
    }
}

bool IsStopKey(int byte) {
    return byte == 'Q' || byte == 'q' || byte == 'X' || byte == 'x' || byte == ' ';
}

// Waits, with no time limit, for a stop key from the caller or any local key. A caller who
// hangs up ends the wait too; the carrier watch then acts on it. So does the BBS's stop
// signal: on a line it is carrier loss, with none the next kit step ends the door.
void WaitForStopKey(Door& door) {
    for (;;) {
        if (!door.rec.localMode) {
            if (SerialCarrierLost(door)) return;
            if (IsStopKey(SerialReadByte(door))) return;
        } else if (HangupSignalled() && StopSignalStillToActOn(door)) {
            return;
        }
        if (!door.console.ReadKey().empty()) return;
        if (!door.rec.localMode && door.line.DataWaiting()) continue;
        Wait(door, WaitFor{.line = true, .keys = true, .stopSignal = StopSignalStillToActOn(door)});
    }
}

}  // namespace

bool FileExists(std::string_view name) {
    if (name.empty()) return false;
    auto path = FindFile(name);
    if (!path) return false;
    const Fd fd(::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));  // a FIFO never holds it
    if (fd.get() < 0) return false;
    struct stat st {};
    return ::fstat(fd.get(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<std::string> TextFileLines(std::string_view bytes) {
    size_t eof = bytes.find('\x1a');
    if (eof != std::string_view::npos) bytes = bytes.substr(0, eof);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

void ShowTextFile(Door& door, std::string& name, int16_t pauseAtEnd, int16_t mode) {
    Guard(door, [&] {
        name = Trim(name);
        if (!FileExists(name)) {
            FileNotFound(door);
            return;
        }
        if (mode == 1) {
            int16_t bg = 0;
            ClearScreen(door, bg);
        } else {
            DisplayText(door, std::string_view(), {.row = 1, .col = 1});
        }
        const std::vector<std::string> lines =
            TextFileLines(ReadWholeFile(ResolvePath(name), kLocShowTextFile));
        bool screen = false;
        for (const std::string& line : lines)
            if ((screen = MovesTheCursor(line))) break;
        if (screen) SendScreenFile(door, lines);
        else PageTextFile(door, lines, mode);
        if (pauseAtEnd == 1) PressEnter(door);
    });
}

void ShowTextFile(Door& door, std::string_view name, int16_t pauseAtEnd, int16_t mode) {
    std::string copy(name);
    ShowTextFile(door, copy, pauseAtEnd, mode);
}

void SendRawFile(Door& door, std::string& name, int16_t after, int16_t mode) {
    Guard(door, [&] {
        CallerRecord& r = door.rec;
        name = Trim(name);
        if (!FileExists(name)) {
            FileNotFound(door);
            return;
        }
        // Pre-made screens may draw on all 25 rows; the status lines are redrawn by the
        // next status refresh.
        door.console.SetWindow(1, 25);
        const std::string bytes = ReadWholeFile(ResolvePath(name), kLocSendRawFile);
        // Keys already typed (the Enter that came with the answer choosing this screen)
        // belong to what came before: only a key pressed during the sending stops it.
        if (mode == 0) DropTypedAheadKeys(door);
        for (size_t sent = 0; sent < bytes.size();) {
            if (mode == 0 && !r.localMode && IsStopKey(SerialReadByte(door))) break;
            if (!door.console.ReadKey().empty() && mode == 0) break;
            const std::string_view block = std::string_view(bytes).substr(sent, kRawBlock);
            if (r.localDisplay) door.console.Write(block);
            if (!r.localMode) SerialWrite(door, block);
            sent += block.size();
        }
        door.console.SetWindow(1, 23);
        if (after == 1) PressEnter(door);
        else if (after == 2) WaitForStopKey(door);
    });
}

void SendRawFile(Door& door, std::string_view name, int16_t after, int16_t mode) {
    std::string copy(name);
    SendRawFile(door, copy, after, mode);
}

}  // namespace hw
