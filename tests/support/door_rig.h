// door_rig — the one door the unit and fuzz tests build: a manual clock, a scripted line or
// the kit's own line on a real pty, a headless or recording console, and a directory of its
// own holding the error log and whatever files the test writes. The line and console kinds
// are template arguments, so each part keeps its own type; time, arguments and the rest are
// options. The presets below are the callers the test files share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/console/text_screen.h"
#include "kit/core/door.h"
#include "kit/core/environment.h"
#include "kit/core/session/session.h"
#include "kit/serial/system_port.h"
#include "tests/support/manual_clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/recording_console.h"
#include "tests/support/scripted_line.h"
#include "tests/support/spy_console.h"
#include "tests/support/temp_dir.h"

namespace hw::test {

enum class LineKind {
    Scripted,  ///< ScriptedLine: queued input, recorded writes, carrier on command
    Pty,       ///< PtyLine: the kit's own line, named to it through HNGWRK_COM1
};
enum class ConsoleKind {
    Headless,   ///< SpyConsole: a screen whose cells the test reads back
    Recording,  ///< RecordingConsole: a log of every call, nothing drawn
};

struct TimeOfDay {
    int hour{10};
    int minute{0};
    int second{0};
};

struct RigOptions {
    TimeOfDay time{};               ///< the clock's start (date 2026-12-22)
    std::vector<std::string> args{};  ///< command-line words after the program name
    bool openLine{false};           ///< the line open on port 1 (direct mode) before the test
    std::filesystem::path dir{};      ///< work in this existing directory (kept) instead of a fresh one
    // Pty only.
    bool ptyByPath{false};  ///< HNGWRK_COM1 names the pty's slave by path, not as "fd:N"
    std::string com1{};       ///< HNGWRK_COM1 names this instead of the pty
};

/// The kit's own line, as a real door opens it, over a fresh pty whose master is the
/// caller's end. The door's environment answers HNGWRK_COM1 with com1 and reads the rest
/// from the process.
struct PtyLine {
    PtyLine(Clock& clock, const RigOptions& options);
    EnvLookup Env() const;

    PtyPair pty;
    std::string com1;
    SystemSerialPort port;
};

/// env, but HNGWRK_OUTPUT is "exact": the rigs' output is the worked examples' byte for byte
/// whatever the connect speed; a test of compact output sets its own lookup.
EnvLookup ExactOutput(EnvLookup env);

/// Points door's drop path at path the way start-up leaves it; returns path.
std::string SetDropFile(Door& door, const std::string& path);

/// s without its trailing blanks.
std::string Trimmed(std::string s);

inline SerialPort& PortOf(ScriptedLine& line) { return line; }
inline SerialPort& PortOf(PtyLine& line) { return line.port; }

template <LineKind L = LineKind::Scripted, ConsoleKind C = ConsoleKind::Headless>
class DoorRig {
public:
    using Line = std::conditional_t<L == LineKind::Pty, PtyLine, ScriptedLine>;
    using Console = std::conditional_t<C == ConsoleKind::Recording, RecordingConsole, SpyConsole>;

    explicit DoorRig(RigOptions options = {})
        : dir(options.dir),
          clock(options.time.hour, options.time.minute, options.time.second),
          line(MakeLine(clock, options)),
          door(clock, PortOf(line), console, std::move(options.args), SessionHooks()) {
        door.errorLogPath = dir.File("HNGWRK.ERR");
        if constexpr (L == LineKind::Pty) door.env = line.Env();
        door.env = ExactOutput(std::move(door.env));
        if (options.openLine) {
            int16_t word = 0;
            PortOf(line).Open(1, word, false);
        }
    }
    DoorRig(const DoorRig&) = delete;
    DoorRig& operator=(const DoorRig&) = delete;

    CallerRecord& rec() { return door.rec; }
    /// The command-line words, for a door whose arguments name files in its directory.
    void SetArgs(std::vector<std::string> args) { door.args = std::move(args); }
    /// RunDoor with body: the exit code.
    int Run(const std::function<void()>& body) { return RunDoor(door, body); }

    /// Points the drop path at dir/name the way start-up leaves it: dropFilePath
    /// upper-cased, the path as given beside it.
    std::string PointAt(std::string_view name) { return SetDropFile(door, dir.File(name)); }
    /// Writes bytes as dir/name and points the drop path at it.
    std::string Put(std::string_view name, std::string_view bytes) {
        dir.Write(name, bytes);
        return PointAt(name);
    }

    // The local screen (headless console only).
    /// True when some row of the local screen holds text.
    bool ScreenShows(std::string_view text) const {
        for (int r = 1; r <= 25; ++r)
            if (console.RowText(r).find(text) != std::string::npos) return true;
        return false;
    }
    /// Cell (row, col): character low byte, attribute high byte.
    uint16_t CellAt(int row, int col) const { return console.Cell((row - 1) * 80 + col - 1); }
    /// Characters of a row from col, count long.
    std::string TextAt(int row, int col, size_t count) const {
        return console.RowText(row).substr(col - 1, count);
    }
    /// A row without its trailing blanks.
    std::string LocalRow(int row) const { return Trimmed(console.RowText(row)); }

    TempDir dir;
    ManualClock clock;
    Line line;
    Console console;
    Door door;

private:
    static Line MakeLine(Clock& clock, const RigOptions& options) {
        if constexpr (L == LineKind::Pty)
            return Line(clock, options);
        else
            return Line();
    }
};

/// A key with a scan code, as the console hands it over.
inline std::string Key(char scan) { return std::string("\0", 1) + scan; }

// ---- presets ----

/// A caller on a live line, for the console-input tests: the line open, a caller with
/// ANSI colour, 999 minutes and carrier-loss ending on, the screen's window rows 1-23.
struct ConsoleDoor : DoorRig<> {
    explicit ConsoleDoor(int hour = 10, int minute = 0, int second = 0);
    /// No caller on a line: local test mode, so no idle refresh of the line either.
    void MakeLocal();
    /// Runs body as the door's application would; false when the door ended inside it (the
    /// exit code is then in exitCode).
    bool Run(const std::function<void()>& body);
    int exitCode{0};
};

/// A connected ANSI colour caller with time left, for the display tests; callerScreen
/// stands in for the caller's terminal and is fed every byte that reaches the line.
struct DisplayRig : DoorRig<> {
    DisplayRig();
    /// A row of the caller's screen without its trailing blanks.
    std::string CallerRow(int row) const { return Trimmed(callerScreen.RowText(row)); }
    TextScreen callerScreen;
};

/// A door for the start-up, shut-down and watch tests, with the files a session needs
/// (door configuration, DOOR.SYS) written by name.
struct SessionDoor : DoorRig<> {
    explicit SessionDoor(std::vector<std::string> args = {}) : DoorRig({.args = std::move(args)}) {}
    /// A door configuration file with the given lines (CR LF ends); its path.
    std::string WriteConfig(const std::vector<std::string>& lines, const char* end = "\r\n",
                            const std::string& name = "DOOR.CFG");
    /// A 52-line DOOR.SYS with a caller on COM1 at 2400; lines replaced by number.
    std::string WriteDoorSys(const std::map<int, std::string>& lines = {},
                             const std::string& name = "DOOR.SYS");
};

}  // namespace hw::test
