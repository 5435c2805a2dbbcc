// start_door — the first call of every door: the system check, the command line, local test
// defaults or the door configuration file and the drop file, completion, the status lines,
// the caller's line and the carrier notice. Its early exits end the door through DoorEnded.
#include "kit/core/session/start_door.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/console/status_lines.h"
#include "kit/core/command_line.h"
#include "kit/core/config_file.h"
#include "kit/core/files.h"
#include "kit/core/hngwrk.h"
#include "kit/core/numbers.h"
#include "kit/core/time_text.h"
#include "kit/display/display.h"
#include "kit/dropfiles/getsys.h"
#include "kit/serial/caller_screen.h"
#include "kit/serial/caller_terminal.h"
#include "kit/serial/serial.h"
#include "kit/core/session/end_door.h"
#include "kit/core/session/named_drop_file.h"

namespace hw {

namespace {

// Local-screen message lines of the early exits, in the console's plain colours.
void LocalLines(Door& door, std::initializer_list<std::string_view> lines) {
    LocalConsole& console = door.console;
    console.SetAttr(PcAttr(7, 0));
    for (std::string_view l : lines) {
        console.Write(l);
        console.NewLine();
        console.Notice(l);
    }
}

// The line under a start-up message that says which file or setting is at fault and what
// the kit expected; row 0 is the row the cursor is on. Local screen and notice only.
void SecondLine(Door& door, int row, std::string_view text) {
    LocalConsole& console = door.console;
    if (row != 0) console.SetCursor(row, 1);
    console.SetAttr(PcAttr(7, 0));
    console.Write(text.substr(0, 80));
    console.NewLine();
    console.Notice(text);
}

[[noreturn]] void WaitAndEnd(Door& door, int16_t seconds) {
    WaitSeconds(door, seconds);
    throw DoorEnded{0};
}

void SetStartValues(Door& door) {
    CallerRecord& rec = door.rec;
    const LocalTime now = door.clock.Local();
    rec.sysopTimeAdjust = 0;
    rec.crLf = "\r\n";
    rec.escText = "\x1b";
    rec.spaceText = " ";
    rec.backspaceText = "\b";
    rec.doorStartMinute = static_cast<int16_t>(now.hour * 60 + now.minute);
    rec.lastKeyTime = SecondsOfDay(door);
    rec.endOnCarrierLoss = 1;
    rec.carrierLost = 0;
    rec.cursorRow = 1;
    rec.cursorCol = 1;
}

void SetLocalDefaults(Door& door) {
    CallerRecord& rec = door.rec;
    const LocalTime now = door.clock.Local();
    rec.userName = "SysOp";
    rec.firstName = "SysOp";
    rec.minutesLeft = 999;
    rec.timesOn = 1;
    rec.bbsName = "Local";
    rec.comPort = 1;
    rec.nodeNumber = 1;
    rec.localMode = 1;
    rec.localDisplay = -1;
    rec.logonTimeText = HourMinuteText(now);
    rec.logonMinute = MinuteOfDay(rec.logonTimeText);
    rec.lastCallDate = ShortDateText(now);
    rec.baudText = "LOCAL";
    rec.lockedRateText = "LOCAL";
    rec.ansiTerminal = -1;
    rec.ansiMode = -1;
}

[[noreturn]] void NoConfigurationFile(Door& door) {
    LocalConsole& console = door.console;
    console.SetAttr(PcAttr(7, 0));
    console.ClearWindow();
    console.Bell();
    BigLetters(door, "ERROR!", "#", 8, 20, 207);
    console.SetCursor(20, 20);
    console.Write("No Configuration file has been specified!");
    console.NewLine();
    console.Notice("No Configuration file has been specified!");
    SecondLine(door, 21, "Start the door with DOOR.CFG [/FD], the drop file itself, or LOCAL to test it.");
    WaitAndEnd(door, 3);
}

// secondLine: which word or line named the file, and that it is none of these.
[[noreturn]] void UnknownDropFile(Door& door, const std::string& secondLine) {
    door.console.Bell();
    door.console.NewLine();
    LocalLines(door, {"Configuration error!  You must specify the path to one of the following:",
                      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,",
                      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS, DOOR32.SYS,",
                      "CHAIN.TXT or BBSDEV.DRP"});
    SecondLine(door, 0, secondLine);
    WaitAndEnd(door, 3);
}

void Complete(Door& door) {
    CallerRecord& rec = door.rec;
    if (rec.firstName.empty()) {
        size_t blank = rec.userName.find(' ');
        if (blank != std::string::npos) rec.firstName = rec.userName.substr(0, blank);
    }
    rec.localMode = rec.baudText == "LOCAL" ? 1 : 0;
}

int16_t ClampRow(int row) { return static_cast<int16_t>(row < 1 ? 1 : row > 23 ? 23 : row); }
int16_t ClampCol(int col) { return static_cast<int16_t>(col < 1 ? 1 : col > 80 ? 80 : col); }

}  // namespace

void OpenCallerLine(Door& door) {
    Guard(door, [&] {
        CallerRecord& rec = door.rec;
        if (rec.useFossil == 1) {
            SerialOpen(door, rec.comPort, rec.fossilReply, 0, 0, 0, 3, 1);
            if (rec.fossilReply != kDriverSignature) {
                int16_t bg = 0;
                ClearScreen(door, bg);
                DisplayText(door, std::string_view("Fossil driver not initialized!"),
                            {.fg = 12, .blink = 1, .row = 10, .col = 1, .newline = 1, .centre = 1});
                SecondLine(door, 11, "With /FD the caller's line is standard input and output "
                                     "(or HNGWRK_COM" + std::to_string(rec.comPort) +
                                     "), and it is not open.");
                WaitSeconds(door, 5);
                EndDoor(door, "Y");
            }
        } else {
            SerialOpen(door, rec.comPort, rec.irqNumber, 0, 0, 0, 3, 0);
        }
    });
}

void StartDoor(Door& door) { StartDoor(door, StartOptions{}); }

void StartDoor(Door& door, const StartOptions& options) {
    Guard(door, [&] {
        const TerminalStart terminal{.graphicsFromDropFile = options.graphicsFromDropFile};
        CallerRecord& rec = door.rec;
        LocalConsole& console = door.console;

        int16_t major = 0, minor = 0;
        DosVersion(major, minor);
        if (major < 3) {
            console.Bell();
            console.SetAttr(PcAttr(7, 0));
            console.ClearWindow();
            console.NewLine();
            LocalLines(door, {"This program requires the use of DOS 3.x and above!!"});
            console.Bell();
            WaitSeconds(door, 3);
            EndDoor(door, "N");
        }

        SetStartValues(door);

        // The whole line is kept: shut-down looks for "LOCAL" in it as start-up does.
        CommandLine cl = ParseCommandLine(JoinArguments(door.args), door.env, loc::kCommandLine);
        rec.commandLine = cl.line;
        rec.irqNumber = cl.irq;  // 0 unless a "/" or "*" gave one
        if (cl.fossil) rec.useFossil = 1;

        if (door.hostlessCaller) {
            door.hostlessCaller(door);
        } else if (cl.local) {
            SetLocalDefaults(door);
        } else if (std::optional<NamedDropFile> named = DropFileNamed(cl, door.env)) {
            // The drop file itself, as hosts pass it; no door configuration file.
            if (!ReadNamedDropFile(door, *named))
                UnknownDropFile(door, "\"" + named->path + "\" is none of these.");
        } else {
            if (cl.configPath.empty()) NoConfigurationFile(door);
            ReadConfiguration(door, cl.configPathAsGiven);
            // GetSys takes GTUSER.BBS's port and node from configLines itself.
            if (!GetSys(door))
                UnknownDropFile(door, cl.configPathAsGiven + " line 1 names \"" +
                                          door.drop.dropFilePathAsGiven + "\", which is none of these.");
        }

        Complete(door);
        ChooseOutputMode(door);  // compact or exact, by the setting and the connect speed

        UpdateStatusLine(door);
        rec.cursorRow = ClampRow(console.CursorRow());
        rec.cursorCol = ClampCol(console.CursorCol());
        // After the first status lines, so that what the hook tells the sysop there (a
        // console that cannot be published) is not drawn over at once.
        if (door.started) door.started(door);

        if (rec.localMode == 1) {
            DecideCallerTerminal(door, terminal);
            return;
        }
        OpenCallerLine(door);
        // A line that cannot be opened is a fault the sysop must see, not a door that talks
        // to nobody until the inactivity limit.
        if (!door.line.IsOpen()) throw RuntimeError(err::kDeviceUnavailable, loc::kSerialOpen);
        // The caller's charset from the first key on, whether or not the door probes.
        DecideCallerTerminal(door, terminal);
        door.carrierNoticeEnabled = true;
    });
}

}  // namespace hw
