// door — the one door context of a process: the caller record, the three seams (line,
// local console, clock), the session's hooks and the kit's own few pieces of state. Also
// RunDoor, which ends the process, and Guard, which hands a routine's run-time error to the
// error trap. Reaches nothing above the foundation: the session fills in the hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/core/caller_record.h"
#include "kit/core/clock.h"
#include "kit/core/console.h"
#include "kit/core/environment.h"
#include "kit/core/errors.h"
#include "kit/core/line.h"

namespace hw {

/// What a drop file says of the caller's terminal, where its format carries it (BBSDEV.DRP,
/// CHAIN.TXT); 0 and nothing where it says nothing. Start-up's one decision on the caller's
/// terminal (kit/serial/caller_terminal.h) weighs it against the other sources.
struct DropTerminalWord {
    int16_t columns{0};
    int16_t rows{0};
    std::string encoding;       ///< the encoding as the file names it ("UTF-8", "IBM437")
    std::optional<bool> utf8;   ///< what that encoding means; none for an encoding not known
};

/// What the drop-file readers keep until the write-back.
struct DropFileState {
    std::string lineEnd{"\r\n"};          ///< line ends the text drop file was read with
    std::string openedPath;               ///< the drop file's real name on disk
    std::string dropFilePathAsGiven;      ///< configuration line 1, markers replaced, not upper-cased
    std::vector<std::string> textLines;   ///< the text drop file's lines as read
    std::vector<std::string> configLines;  ///< the door configuration file, lines as read
    std::vector<uint8_t> pcboardSys;      ///< PCBOARD.SYS as read
    std::vector<uint8_t> userRecord;      ///< the caller's record of the PCBoard user file
    std::vector<uint8_t> usersSys;        ///< USERS.SYS as read
    std::string pcboardSysPath;           ///< PCBOARD.SYS on disk (beside USERS.SYS for kind 2)
    std::string userFilePath;             ///< the PCBoard user file on disk
    int64_t userRecordOffset{0};          ///< where the caller's user record was read from
    DropTerminalWord terminal;            ///< the caller's terminal as the drop file says it
    /// The file the write-back may replace: device and inode of what openedPath named (a
    /// link followed) when it was read, or when the door last took it as its own; both 0
    /// when unknown.
    uint64_t ownDevice{0};
    uint64_t ownInode{0};
};

/// What the kit knows of the caller's screen, so that compact output can leave out what it
/// already shows (kit/serial/caller_screen.h keeps it).
struct CallerScreenState {
    bool compact{false};      ///< leave out a cursor move or colour already in effect
    bool cursorKnown{false};
    int16_t row{0}, col{0};
    std::string sgr;          ///< the colour sequence in effect; "" when unknown
    bool owesReset{false};    ///< a closing reset was left out; exact output has reset colour
};

/// The colours of the last DisplayText call (its own fg, bg and blink, to which a line of
/// colour codes returns after each run): DisplayLiteral writes in them.
struct TextColours {
    int16_t fg{7}, bg{0}, blink{0};
};

class Door;

/// The two moments at which a kit routine hands over to the door's session (start-up,
/// shut-down, the watch and the error trap, in kit/core/session/, which sit above this
/// foundation and fill these in: SessionHooks()). Both are always set.
struct DoorHooks {
    /// Between kit steps: acts on a raised carrier notice, or on a hang-up or stop signal
    /// when no line is open. May end the door.
    void (*betweenSteps)(Door& door);
    /// A run-time error raised inside a kit routine: the error trap. Never returns.
    void (*trap)(Door& door, const RuntimeError& error);
};

class Door {
public:
    Door(Clock& clock, SerialPort& line, LocalConsole& console, std::vector<std::string> args,
         const DoorHooks& hooks)
        : clock(clock), line(line), console(console), args(std::move(args)), hooks(hooks) {}
    Door(const Door&) = delete;
    Door& operator=(const Door&) = delete;

    CallerRecord rec;
    Clock& clock;
    SerialPort& line;
    LocalConsole& console;
    std::vector<std::string> args;  ///< command-line words after the program name
    const DoorHooks& hooks;
    /// The environment the kit reads its settings from (PCBDAT, HNGWRK_DRIVE_X, SHELL, ...).
    EnvLookup env{ProcessEnv};

    bool carrierNoticeEnabled{false};
    int exitCode{0};
    /// A run-time error the application's handler caught and has not resolved; EndDoor logs it.
    std::optional<RuntimeError> unresolvedError;
    DropFileState drop;
    std::vector<uint16_t> savedScreen;  ///< ScrSave buffer used by chat and shell
    std::string errorLogPath{"HNGWRK.ERR"};
    CallerScreenState callerScreen;
    TextColours lastTextColours;

    /// Run once start-up has read the drop file, before the door's first wait; empty by
    /// default. The process wiring publishes the console for the caller's node here.
    std::function<void(Door&)> started;

    /// Set for a caller who came without a host (a door server's own caller): start-up
    /// fills the record's caller from it in place of the command line's configuration and
    /// drop file, and shut-down has no drop file to write back. Empty for a door a BBS starts.
    std::function<void(Door&)> hostlessCaller;

    /// The sysop ended the call with the end key while the caller's line was stalled: the
    /// between-steps check ends the door, and the line sends nothing more.
    bool endAfterStall{false};
    /// The sysop has used the end key: the closing lines it writes wait for no stalled line.
    bool endKeyUsed{false};

    /// Chats the sysop has started in this door: PageSysop tells by it whether one began.
    int chatsHeld{0};
    /// A line the status lines show on their bottom row, in place of it, until
    /// statusNoticeUntilMs (monotonic): a fault the sysop at the door should see (a console
    /// that cannot be published), which the next clear's redraw would otherwise wipe at once.
    std::string statusNotice;
    int64_t statusNoticeUntilMs{0};

    /// Services of the console that brought keys or a line from another node (kit/core/
    /// wait.h counts them): a loop that last looked at a lower count has news to look at.
    uint64_t consoleNews{0};

    int guardDepth{0};  ///< nesting of public kit routines; the notice is acted on at depth 0

    /// The caller's output of one step kept for one write (kit/serial/serial.h, InOneWrite):
    /// how many holds are open, and what they keep.
    int outputHolds{0};
    std::string heldOutput;
};

/// Runs body and returns the process exit code: DoorEnded's code, or door.exitCode when the
/// body returns. A RuntimeError that escapes the body goes to the error trap first.
int RunDoor(Door& door, const std::function<void()>& body);

/// The session's between-steps check (door.hooks.betweenSteps); called between kit steps only.
inline void CheckCarrierNotice(Door& door) { door.hooks.betweenSteps(door); }

namespace detail {
[[noreturn]] void TrapRuntimeError(Door& door, const RuntimeError& e);
struct GuardDepth {
    Door& door;
    explicit GuardDepth(Door& d) : door(d) { ++door.guardDepth; }
    ~GuardDepth() { --door.guardDepth; }
};
}  // namespace detail

/// Body of every public kit routine: a RuntimeError raised inside goes to ErrorTrap; when
/// the outermost routine returns, a pending carrier notice is acted on.
template <class F>
decltype(auto) Guard(Door& door, F&& body) {
    using R = std::invoke_result_t<F&>;
    try {
        if constexpr (std::is_void_v<R>) {
            {
                detail::GuardDepth depth(door);
                body();
            }
            if (door.guardDepth == 0) CheckCarrierNotice(door);
        } else {
            std::optional<R> result;
            {
                detail::GuardDepth depth(door);
                result.emplace(body());
            }
            if (door.guardDepth == 0) CheckCarrierNotice(door);
            return R(std::move(*result));
        }
    } catch (const RuntimeError& e) {
        detail::TrapRuntimeError(door, e);
    }
}

}  // namespace hw
