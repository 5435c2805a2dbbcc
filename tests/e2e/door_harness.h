// door_harness — runs the real lhall binary the way a BBS and a sysop would: in a temporary
// directory, with the sysop's terminal on one pty (standard input, output and error, and the
// controlling terminal unless the door is started as from a daemon) and the caller's line on
// another pty named by HNGWRK_COM1 (both the tests' one PtyPair), started as the suite starts
// every program (ChildProcess). Both masters are read into libvterm screens. Waits poll the
// descriptors up to a deadline and never sleep; the door is ended by its pid if a test leaves
// it running.
//
// Typical use:
//     TempDir dir;  WriteDoorFiles(dir, DoorSysLines());  dir.Write("LHALL.CFG", ...);
//     DoorRun door(dir.path(), {"DOOR.CFG"});
//     ASSERT_TRUE(door.WaitForCaller("WHICH?(Q to quit)"));
//     door.TypeCaller("Q\r");
//     EXPECT_EQ(door.WaitExit(), 0);
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty_pair.h"

struct VTerm;
struct VTermScreen;

namespace hw::e2e {

using namespace std::chrono_literals;

/// The default bound of every wait: long enough for a loaded machine, short enough that a
/// broken door fails the test instead of hanging it.
inline constexpr std::chrono::milliseconds kDeadline = 10s;

/// A terminal screen kept by libvterm from the bytes a program wrote.
class Screen {
public:
    Screen(int rows, int cols, bool utf8);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void Feed(std::string_view bytes);
    /// Row 1..rows as UTF-8 text, trailing blanks removed.
    std::string Row(int row) const;
    /// All rows, each followed by a line feed (for failure messages).
    std::string Text() const;
    bool Contains(std::string_view text) const;
    /// 1-based row of the first row holding text, 0 when none does.
    int FindRow(std::string_view text) const;

    struct Cell {
        std::string text;  ///< the character as UTF-8, "" for an empty cell
        int fg{-1};        ///< palette index 0-15, -1 for the default colour
        int bg{-1};
        bool bold{false};
        bool blink{false};
    };
    Cell At(int row, int col) const;
    /// Cursor position, 1-based.
    int CursorRow() const;
    int CursorCol() const;
    /// What the terminal itself answered (to status queries), taken once.
    std::string TakeReplies();

private:
    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, cols_;
};

/// What a DoorRun starts with.
struct DoorOptions {
    std::vector<std::string> args;              ///< words after the program name
    bool callerLine{true};                      ///< give the door a caller pty as HNGWRK_COM1
    /// Added to (or replacing) the environment. Without HNGWRK_RUN or XDG_RUNTIME_DIR here,
    /// the run gets a run directory of its own as HNGWRK_RUN.
    std::map<std::string, std::string> env;
    /// When 3 or more: the caller's line is one end of a socket pair, inherited by the door
    /// as this descriptor, in place of the caller pty (as a BBS hands a DOOR32.SYS door its
    /// caller); the test keeps the other end.
    int socketAs{-1};
    /// When set: the door's standard error goes to this file (created) instead of the
    /// sysop's pty, as a BBS that logs a door's errors sets it up.
    std::string stderrPath{};
    /// With socketAs: this socket is the door's line in place of a new pair (a connection
    /// the test accepted from a real client); the harness closes its copy once the door has it.
    int doorSocket{-1};
    /// Words run before lhall (e.g. setpriv and its options, to run it as another user).
    std::vector<std::string> runAs{};
    /// When false: the door starts in a session of its own without a controlling terminal
    /// (the sysop's pty is only its standard streams), as a BBS daemon starts a door, so
    /// nothing of the kernel's own hang-up on the terminal's end reaches its children.
    bool controllingTerminal{true};
};

/// One run of the real lhall in dir.
class DoorRun {
public:
    DoorRun(const std::filesystem::path& dir, DoorOptions options);
    DoorRun(const std::filesystem::path& dir, std::vector<std::string> args)
        : DoorRun(dir, DoorOptions{std::move(args), true, {}}) {}
    ~DoorRun();  ///< SIGKILL by pid and reap, when the door is still running
    DoorRun(const DoorRun&) = delete;
    DoorRun& operator=(const DoorRun&) = delete;

    Screen& caller() { return caller_; }
    Screen& local() { return local_; }
    /// Everything the door sent on each side so far, as raw bytes.
    const std::string& callerBytes() const { return callerBytes_; }
    const std::string& localBytes() const { return localBytes_; }
    test::PtyPair& callerPty() { return *callerPty_; }
    test::PtyPair& localPty() { return localPty_; }
    pid_t pid() const { return child_->pid(); }
    /// The sysop terminal's settings just before the door started.
    const termios& localTermiosAtStart() const { return localAtStart_; }

    /// Bytes typed by the caller / on the sysop's keyboard.
    void TypeCaller(std::string_view bytes);
    void TypeLocal(std::string_view bytes);

    /// Reads both sides until done() holds, the deadline passes or the door has ended with
    /// everything it wrote read; returns done().
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline);
    bool WaitForCaller(std::string_view text, std::chrono::milliseconds limit = kDeadline);
    /// As WaitFor, for a done() that looks at what the harness does not read (a real client's
    /// terminal): asked again at least every 50 ms.
    bool WaitForOutside(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline);
    bool WaitForLocal(std::string_view text, std::chrono::milliseconds limit = kDeadline);
    /// Waits for the door to end: its exit code (128 + n after signal n), nullopt when it
    /// is still running at the deadline.
    std::optional<int> WaitExit(std::chrono::milliseconds limit = kDeadline);
    bool Exited() const { return child_->exitCode().has_value(); }

    /// The caller hangs up: the caller pty's master is closed.
    void HangUpCaller();
    /// The caller stops reading: what the door sends stays in the caller's pty.
    void StopReadingCaller() { readCaller_ = false; }

private:
    void Pump(int timeoutMs);
    void Drain(test::PtyPair& pty, Screen& screen, std::string& bytes);
    void DrainCaller();
    int CallerFd() const;

    test::PtyPair localPty_;
    std::optional<test::PtyPair> callerPty_;
    int callerSocket_{-1};  ///< the test's end of the socket pair of DoorOptions::socketAs
    Screen local_;
    Screen caller_;
    std::string localBytes_, callerBytes_;
    termios localAtStart_{};
    bool readCaller_{true};
    std::string ownRunDir_;  ///< the run directory made for this run (HNGWRK_RUN), removed after
    std::optional<test::ChildProcess> child_;  ///< the door; ended by its pid if still running
};

/// A DOOR.SYS of 52 lines for a caller on COM1 with ANSI colour; change lines before
/// writing (index 0 is line 1).
std::vector<std::string> DoorSysLines();
/// Joins lines with CR LF after each.
std::string CrLfLines(const std::vector<std::string>& lines);
/// Writes DOOR.CFG naming dropName (relative to the directory) and the drop file itself.
void WriteDoorFiles(const std::filesystem::path& dir, const std::vector<std::string>& dropLines,
                    std::string_view dropName = "DOOR.SYS");

/// Lines of a text file split at CR LF or LF.
std::vector<std::string> FileLines(const std::filesystem::path& file);

/// The children of process pid, from /proc.
std::vector<pid_t> ChildrenOf(pid_t pid);
/// Whether a process running the program name (as /proc names it) is somewhere below pid.
bool TreeRuns(pid_t pid, std::string_view name);
/// Every process with path open, as "pid (program in directory) ...": who else has a pty.
std::string ProcessesHolding(const std::string& path);

/// termios of a pty compared field by field; "" when equal, else what differs.
std::string TermiosDifference(const termios& before, const termios& after);

}  // namespace hw::e2e
