// menu — the menu loop on the kit's routines.
#include "app/menu.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/child_program.h"
#include "app/menu_files.h"
#include "app/menu_rules.h"
#include "app/served_child.h"
#include "kit/console/input_line.h"
#include "kit/core/hngwrk.h"
#include "kit/display/detect_graphics.h"
#include "kit/display/display.h"
#include "kit/serial/caller_terminal.h"
#include "kit/serial/serial.h"
#include "kit/core/session/end_door.h"
#include "kit/core/session/last_message.h"
#include "kit/core/session/start_door.h"

namespace lhall {
namespace {

constexpr int32_t kPromptSeconds = 240;

// Screen rows are 16-bit in the kit; the writer keeps them on the screen anyway.
int16_t Row(size_t n) { return static_cast<int16_t>(std::min<size_t>(n, INT16_MAX)); }

}  // namespace

void ApplicationError(hw::Door& door, std::string_view currentFile, const hw::RuntimeError& error) {
    hw::LocalConsole& console = door.console;
    console.SetAttr(hw::PcAttr(15, 0));
    console.NewLine();
    for (const std::string& line : ApplicationErrorLines(error.number, currentFile)) {
        console.Write(line);
        console.NewLine();
    }
    console.Present();
    door.unresolvedError = error;
    hw::EndDoor(door, "N");
}

namespace {

// The entry's command, run as a BBS's door or as the server's child.
void RunEntry(hw::Door& door, const ServedMenu* served, const std::string& command) {
    if (served) RunServedEntry(door, served->runDir, command, loc::kRunEntry);
    else RunChildProgram(door, command, loc::kRunEntry);
}

// The served caller's name, in full below the entries when the screen has room: the name
// came from another board and is shown as it is, never read as colour codes.
void ShowServedCaller(hw::Door& door, size_t entries) {
    const size_t row = entries + 4;
    if (row > 23) return;
    hw::DisplayText(door, std::string_view(" Caller: "), {.fg = 11, .row = Row(row), .col = 1});
    hw::DisplayLiteral(door, door.rec.userName);
}

[[noreturn]] void Menu(hw::Door& door, const ServedMenu* served) {
    hw::CallerRecord& rec = door.rec;
    rec.doorTitle = "Lanternhall";
    rec.doorVersion = " v1.2";
    rec.doorShortName = "LHALL";
    rec.inactivitySeconds = 240;
    hw::StartDoor(door);

    // From here a fault of the menu's own steps goes to its handler; faults inside kit
    // routines stay with the kit's error trap. StartDoor keeps no file open, so there is
    // no configuration file to close.
    // The access file is named from the start, so a missing LHALL.CFG reads
    // "FILE LHALL.CFG NOT FOUND." rather than naming no file at all.
    std::string currentFile = "LHALL.CFG";
    try {
        bool granted = ReadAccessFile(rec.userName);
        door.console.ClearWindow();
        if (rec.ansiMode) rec.ansiTerminal = -1;
        // The caller's charset is found by graphics detection's probe; the menu runs it only
        // when the sysop asks for that (HNGWRK_CHARSET=auto) and the drop file names no
        // encoding, so no other start waits.
        if (hw::CharsetLeftToProbe(door)) hw::DetectGraphics(door);
        hw::FlushInput(door, 0);
        hw::NoteCallerTerminal(door);
        if (!granted) {
            hw::DisplayText(door, kNoAccess, {.fg = 12});
            // Seen before the host takes the screen back.
            hw::HoldLastMessage(door);
            hw::EndDoor(door, "N");
        }

        currentFile = "LHALL.DAT";
        const std::vector<MenuEntry> entries = ReadMenuFile();
        if (served && served->entryAtOnce != 0) {
            const size_t n = served->entryAtOnce;
            if (n <= entries.size()) {
                currentFile = entries[n - 1].command;
                RunEntry(door, served, currentFile);
            } else {
                hw::DisplayText(door, kNoSuchEntry, {.fg = 12, .newline = 1});
            }
            hw::EndDoor(door, "N");
        }
        for (;;) {
            int16_t bg = 0;
            hw::ClearScreen(door, bg);
            for (size_t k = 1; k <= entries.size(); ++k)
                hw::DisplayText(door, MenuRowText(k, entries[k - 1].title),
                                {.fg = 13, .row = Row(k), .col = 1});
            if (served) ShowServedCaller(door, entries.size());
            hw::InputLine(door, 0, kPromptSeconds, 12, 0, 0, kPrompt, 13, 0,
                          Row(entries.size() + 2), 0, 1);
            if (AsksToQuit(rec.inputText)) hw::EndDoor(door, "N");
            if (size_t n = ChosenEntry(rec.inputText, entries.size()); n != 0) {
                currentFile = entries[n - 1].command;
                RunEntry(door, served, currentFile);
            }
        }
    } catch (const hw::RuntimeError& e) {
        ApplicationError(door, currentFile, e);
    }
}

}  // namespace

void RunMenu(hw::Door& door) { Menu(door, nullptr); }

void RunServedMenu(hw::Door& door, const ServedMenu& served) { Menu(door, &served); }

}  // namespace lhall
