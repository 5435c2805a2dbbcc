// door_harness — libvterm screens and the door process on its ptys.
#include "tests/e2e/door_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef HW_LHALL_PATH
#error "HW_LHALL_PATH must name the built lhall binary"
#endif

namespace hw::e2e {
namespace {

// Runs the real lhall as a child process on pseudo-terminals and lets a test read and type at both
// the sysop's and the caller's end. Output is drained into raw byte records and fed to libvterm
// screens, which tests query by rows and columns counted from 1. No thread reads in the
// background: the records and screens advance only inside Pump, so a test types and then goes
// through one of the waiting methods. The remaining helpers write and read drop files, search
// /proc and compare terminal settings.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Picks the sequence length from the code point's range: U+2554 takes the three-byte branch and
// becomes E2 95 94.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

/// How long a write waits for room while the door is not reading.
constexpr int kWriteMs = static_cast<int>(kDeadline.count());

// The steady clock keeps deadlines right even if the wall clock is set while a test runs.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- Screen ----

Screen::Screen(int rows, int cols, bool utf8) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    // The two screens of a DoorRun differ here: the sysop's is read as UTF-8, the caller's as
    // single bytes.
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm wants a reset before the first input; the 1 makes it a hard one, which also clears
    // the cells.
    vterm_screen_reset(screen_, 1);
}

// The VTerm owns the screen obtained from it, so screen_ needs no release of its own.
Screen::~Screen() { vterm_free(vt_); }

// The parser keeps its state between calls, so an escape sequence split over two reads is still
// understood.
void Screen::Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

// Takes positions from 1 and hands libvterm positions from 0. A cell nothing was written to gives
// empty text, which Row turns into a blank.
Screen::Cell Screen::At(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    Cell out;
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i] != 0; ++i) AppendUtf8(out.text, c.chars[i]);
    // Default and RGB colours are not copied, so out.fg and out.bg then keep the values a new Cell
    // starts with.
    if (VTERM_COLOR_IS_INDEXED(&c.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&c.fg)) out.fg = c.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&c.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&c.bg)) out.bg = c.bg.indexed.idx;
    out.bold = c.attrs.bold != 0;
    out.blink = c.attrs.blink != 0;
    return out;
}

std::string Screen::Row(int row) const {
    std::string line;
    // Length in bytes up to the last non-blank cell, not a column, because one cell may add
    // several bytes. A row of " 1 Date" and 73 blanks comes back as 7 bytes.
    size_t keep = 0;
    for (int col = 1; col <= cols_; ++col) {
        std::string t = At(row, col).text;
        line += t.empty() ? " " : t;
        if (!t.empty() && t != " ") keep = line.size();
    }
    line.resize(keep);
    return line;
}

std::string Screen::Text() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) all += Row(r) + "\n";
    return all;
}

bool Screen::Contains(std::string_view text) const { return FindRow(text) != 0; }

// Returns the first matching row, or 0 for none, which is free because rows start at 1. Text is
// sought within one trimmed row, so a phrase that wraps, or one that ends in blanks at the end of
// a row, is not found.
int Screen::FindRow(std::string_view text) const {
    for (int r = 1; r <= rows_; ++r)
        if (Row(r).find(text) != std::string::npos) return r;
    return 0;
}

int Screen::CursorRow() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.row + 1;
}

int Screen::CursorCol() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p.col + 1;
}

// Reading removes the bytes from libvterm's output buffer, so each answer is handed out once.
std::string Screen::TakeReplies() {
    std::string out;
    char buf[256];
    while (size_t n = vterm_output_read(vt_, buf, sizeof buf)) out.append(buf, n);
    return out;
}

// ---- DoorRun ----

DoorRun::DoorRun(const std::filesystem::path& dir, DoorOptions options)
    : localPty_(25, 80), local_(25, 80, true), caller_(25, 80, false) {
    // A socket number of 3 or more replaces the caller's pty; 0 to 2 are the standard streams and
    // cannot carry the line separately.
    if (options.callerLine && options.socketAs < 3) callerPty_.emplace(25, 80);
    int doorSocket = -1;
    if (options.socketAs >= 3 && options.doorSocket >= 0) {
        // A socket passed in by the test is closed below once the door has started, so the test
        // gives up its descriptor here.
        doorSocket = options.doorSocket;
    } else if (options.socketAs >= 3) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) Fail("socketpair");
        // The harness end is made non-blocking so DrainCaller can read until EAGAIN, and
        // close-on-exec so the door holds no copy that would keep the line alive after a hang-up.
        callerSocket_ = pair[0];
        doorSocket = pair[1];
        ::fcntl(callerSocket_, F_SETFL, ::fcntl(callerSocket_, F_GETFL) | O_NONBLOCK);
        ::fcntl(callerSocket_, F_SETFD, FD_CLOEXEC);
    }
    const int socketAs = options.socketAs;
    const bool controllingTerminal = options.controllingTerminal;
    int errFile = -1;
    if (!options.stderrPath.empty()) {
        errFile = ::open(options.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (errFile < 0) Fail("open stderr file");
    }

    test::ProgramStart start;
    start.env = test::EnvironmentWithout("HNGWRK_");
    start.env["TERM"] = "xterm";
    if (callerPty_) start.env["HNGWRK_COM1"] = callerPty_->slavePath();
    // The node's console socket in a run directory of this run's own, unless the test names
    // one: doors of cases running side by side never meet on a shared node socket.
    if (!options.env.count("HNGWRK_RUN") && !options.env.count("XDG_RUNTIME_DIR")) {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a literal.
        char made[] = "/tmp/hw-e2e-run.XXXXXX";
        if (::mkdtemp(made) == nullptr) Fail("mkdtemp");
        ownRunDir_ = made;
        start.env["HNGWRK_RUN"] = ownRunDir_;
    }
    // Applied last, so a test's own values replace TERM, HNGWRK_COM1 or the run directory set
    // above.
    for (const auto& [k, v] : options.env) start.env[k] = v;
    // A wrapper goes in front of the program: setpriv and its options, then lhall, then the door's
    // arguments. With runAs empty, lhall is the first word.
    start.words = options.runAs;
    start.words.push_back(HW_LHALL_PATH);
    start.words.insert(start.words.end(), options.args.begin(), options.args.end());
    start.dir = dir.string();
    // The sysop's pty becomes the controlling terminal of the door's new session, as a login
    // shell's terminal is (unless the door is started as from a daemon).
    const int tty = localPty_.slave();
    start.in = start.out = tty;
    start.err = errFile >= 0 ? errFile : tty;
    if (controllingTerminal) start.controllingTerminal = tty;
    if (doorSocket >= 0) {
        // The door finds its end under the number socketAs, which has to match the handle in the
        // drop file, such as 7 in DOOR32.SYS.
        start.keep = doorSocket;
        start.keepAs = socketAs;
    }
    // Taken before the child starts, so these are the settings the door finds and not ones it has
    // changed.
    if (::tcgetattr(tty, &localAtStart_) != 0) Fail("tcgetattr");
    child_.emplace(start);
    // The parent's copy has to go, or the caller's end would never read end of file after the door
    // closes its own.
    if (doorSocket >= 0) ::close(doorSocket);
    if (errFile >= 0) ::close(errFile);
}

DoorRun::~DoorRun() {
    child_.reset();  // ended by its pid before its line goes
    if (callerSocket_ >= 0) ::close(callerSocket_);
    // With an error_code a failed removal does not throw out of the destructor.
    std::error_code ignored;
    if (!ownRunDir_.empty()) std::filesystem::remove_all(ownRunDir_, ignored);
}

int DoorRun::CallerFd() const { return callerPty_ ? callerPty_->master() : callerSocket_; }

namespace {

// The caller's end of a socket pair: all bytes, waiting in poll() for room up to kWriteMs.
void SendToSocket(int fd, std::string_view bytes) {
    // One deadline covers the whole text, however many partial sends it takes.
    const int64_t deadline = NowMs() + kWriteMs;
    while (!bytes.empty()) {
        // With MSG_NOSIGNAL a line the door has closed gives EPIPE, and so an exception from Fail,
        // instead of a SIGPIPE that would end the test program.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const int64_t left = deadline - NowMs();
        // The result of poll is not looked at, because the next send shows whether there is room.
        // Once the time is up, EAGAIN falls through to Fail like other errors.
        if (n < 0 && errno == EAGAIN && left > 0) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
            continue;
        }
        Fail("send to the door's socket");
    }
}

}  // namespace

void DoorRun::TypeCaller(std::string_view bytes) {
    if (callerPty_)
        callerPty_->WriteMaster(bytes, kWriteMs);
    else
        SendToSocket(callerSocket_, bytes);
}
void DoorRun::TypeLocal(std::string_view bytes) { localPty_.WriteMaster(bytes, kWriteMs); }

// The raw bytes are kept beside the screen because the screen swallows control sequences; a test
// that a title sequence never arrived has to search the bytes.
void DoorRun::Drain(test::PtyPair& pty, Screen& screen, std::string& bytes) {
    const std::string got = pty.DrainMaster();  // stops at EAGAIN, or EIO with no slave open
    bytes += got;
    screen.Feed(got);
    // A real terminal answers the status queries it is sent.
    if (std::string replies = screen.TakeReplies(); !replies.empty())
        pty.WriteMaster(replies, kWriteMs);
}

void DoorRun::DrainCaller() {
    if (callerPty_) {
        Drain(*callerPty_, caller_, callerBytes_);
        return;
    }
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(callerSocket_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EAGAIN: nothing more now; 0: the door closed its end
        const std::string_view got(buf, static_cast<size_t>(n));
        callerBytes_ += got;
        caller_.Feed(got);
    }
    if (std::string replies = caller_.TakeReplies(); !replies.empty()) SendToSocket(callerSocket_, replies);
}

// Does one round of poll over the sysop's pty, the caller's line and the door's exit, waiting up
// to timeoutMs. A timeout and an interrupted poll both just return, so callers loop against a
// deadline of their own.
void DoorRun::Pump(int timeoutMs) {
    pollfd fds[3];
    int n = 0;
    fds[n++] = {localPty_.master(), POLLIN, 0};
    int callerIndex = -1, exitIndex = -1;
    // With readCaller_ off the caller's line is neither polled nor drained, and what the door
    // sends there stays queued.
    const int callerFd = readCaller_ ? CallerFd() : -1;
    if (callerFd >= 0) {
        callerIndex = n;
        fds[n++] = {callerFd, POLLIN, 0};
    }
    if (!Exited()) {
        exitIndex = n;
        fds[n++] = {child_->exitFd(), POLLIN, 0};
    }
    int r = ::poll(fds, static_cast<nfds_t>(n), timeoutMs);
    if (r <= 0) return;
    // Any event counts, not only POLLIN, so a hang-up is drained too.
    if (fds[0].revents) Drain(localPty_, local_, localBytes_);
    if (callerIndex >= 0 && fds[callerIndex].revents) DrainCaller();
    if (exitIndex >= 0 && fds[exitIndex].revents) {
        // The exit descriptor is ready, so no waiting time is given. The lines are read again
        // afterwards because the door may have written between the drains above and its end.
        child_->Wait(0);
        // Whatever the door wrote before it ended is already in the ptys.
        Drain(localPty_, local_, localBytes_);
        if (callerIndex >= 0) DrainCaller();
    }
}

bool DoorRun::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const int64_t deadline = NowMs() + limit.count();
    for (;;) {
        // Output already pending is taken in first, so even a limit of 0 judges the current screen
        // once.
        Pump(0);
        // Tested before Exited(), so a condition met by the door's last output still counts as
        // success.
        if (done()) return true;
        if (Exited()) return false;  // it has ended and everything it wrote has been read
        int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        Pump(static_cast<int>(left));
    }
}

// For conditions the door's own lines do not announce, such as a socket the test holds being
// closed. Unlike WaitFor it does not give up when the door has ended.
bool DoorRun::WaitForOutside(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const int64_t deadline = NowMs() + limit.count();
    for (;;) {
        Pump(0);
        if (done()) return true;
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        // Looks again at least every 50 ms: with 120 ms left and no output the waits are about 50,
        // 50 and 20.
        Pump(static_cast<int>(std::min<int64_t>(left, 50)));
    }
}

bool DoorRun::WaitForCaller(std::string_view text, std::chrono::milliseconds limit) {
    return WaitFor([&] { return caller_.Contains(text); }, limit);
}

bool DoorRun::WaitForLocal(std::string_view text, std::chrono::milliseconds limit) {
    return WaitFor([&] { return local_.Contains(text); }, limit);
}

std::optional<int> DoorRun::WaitExit(std::chrono::milliseconds limit) {
    // Waiting here also keeps reading, without which a door blocked on a full pty could never
    // reach its end.
    WaitFor([&] { return Exited(); }, limit);
    return child_->exitCode();
}

void DoorRun::HangUpCaller() {
    if (callerPty_) {
        callerPty_->CloseSlave();
        callerPty_->CloseMaster();
    }
    if (callerSocket_ >= 0) {
        ::close(callerSocket_);
        // Stops Pump from polling the closed descriptor and the destructor from closing a number
        // that may have been reused.
        callerSocket_ = -1;
    }
}

// ---- files ----

std::vector<std::string> DoorSysLines() {
    // Tests index these 52 lines from 0: [9] is the caller's name, [16] the date expected back as
    // 01-05-95 and [18] the minutes left. [17] agrees with [18], 2820 seconds being 47 minutes.
    return {
        "COM1:",         "38400",        "8",         "1",          "38400",
        "Y",             "N",            "Y",         "Y",          "Jane Roe",
        "Springfield",   "555-0100",     "555-0101",  "SECRET",     "100",
        "12",            "01/05/95",     "2820",      "47",         "GR",
        "24",            "N",            "1,2,3",     "1",          "12-31-99",
        "42",            "Z",            "10",        "20",         "0",
        "9999",          "01/01/70",     "/bbs/main/", "/bbs/gen/", "Sam Sysop",
        "Janie",         "00:00",        "Y",         "Y",          "N",
        "7",             "0",            "01-04-95",  "10:00",      "09:30",
        "50",            "0",            "100",       "200",        "A comment",
        "3",             "5",
    };
}

// The last line gets its CR LF too: "0" and "7" become the six bytes of "0\r\n7\r\n".
std::string CrLfLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

void WriteDoorFiles(const std::filesystem::path& dir, const std::vector<std::string>& dropLines,
                    std::string_view dropName) {
    std::ofstream cfg(dir / "DOOR.CFG", std::ios::binary);
    // The first line names the drop file written below, so the door is pointed at exactly that
    // spelling, including lower case such as door32.sys.
    cfg << CrLfLines({std::string(dropName), "Lanternhall Test BBS", "Sam", "Sysop"});
    std::ofstream drop(dir / std::string(dropName), std::ios::binary);
    drop << CrLfLines(dropLines);
}

// A missing file gives no lines, the same as an empty one. A final newline adds no empty line, but
// empty lines in between are kept.
std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// ---- processes ----

std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> found;
    std::error_code ec;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // Linux lists children per thread, so each task is read. If the process has gone, ec takes the
    // error and the result is empty.
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) found.push_back(child);
    }
    return found;
}

// Searches depth first below pid and does not test pid itself. The kernel cuts comm to 15
// characters, so a longer name never matches.
bool TreeRuns(pid_t pid, std::string_view name) {
    for (const pid_t child : ChildrenOf(pid)) {
        std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
        std::string text;
        std::getline(comm, text);
        if (text == name || TreeRuns(child, name)) return true;
    }
    return false;
}

std::string ProcessesHolding(const std::string& path) {
    std::string found;
    std::error_code ec;
    for (const auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename();
        // Only entries made up of digits are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdError;
        // A process that has ended, or whose descriptors may not be read, sets fdError and is
        // passed over.
        for (const auto& fd : std::filesystem::directory_iterator(proc.path() / "fd", fdError)) {
            std::error_code linkError;
            if (std::filesystem::read_symlink(fd.path(), linkError) != path) continue;
            std::ifstream cmdline(proc.path() / "cmdline");
            std::string text;
            // The arguments are separated by NUL bytes, so this takes just the first, the program
            // as it was started.
            std::getline(cmdline, text, '\0');
            std::error_code cwdError;
            found += pid + " (" + text + " in " +
                     std::filesystem::read_symlink(proc.path() / "cwd", cwdError).string() + ") ";
            // One entry per process is enough, even if it holds the path on several descriptors.
            break;
        }
    }
    return found;
}

// ---- terminal settings ----

std::string TermiosDifference(const termios& a, const termios& b) {
    // Stays empty when the settings agree, so a test can compare the result with an empty string
    // and show it on failure.
    std::ostringstream d;
    if (a.c_iflag != b.c_iflag) d << "c_iflag " << std::hex << a.c_iflag << " -> " << b.c_iflag << "; ";
    if (a.c_oflag != b.c_oflag) d << "c_oflag " << std::hex << a.c_oflag << " -> " << b.c_oflag << "; ";
    if (a.c_cflag != b.c_cflag) d << "c_cflag " << std::hex << a.c_cflag << " -> " << b.c_cflag << "; ";
    if (a.c_lflag != b.c_lflag) d << "c_lflag " << std::hex << a.c_lflag << " -> " << b.c_lflag << "; ";
    // std::hex from a flag difference above stays set on the stream, so the index and values
    // switch back to decimal.
    for (int i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) d << "c_cc[" << std::dec << i << "] " << int(a.c_cc[i]) << " -> " << int(b.c_cc[i]) << "; ";
    if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) d << "speed; ";
    return d.str();
}

}  // namespace hw::e2e
