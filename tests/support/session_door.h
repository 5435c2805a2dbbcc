// session_door — one door on a headless console, a scripted line and a manual clock, in a
// temporary directory of its own; with the files a session needs (door configuration,
// DOOR.SYS) written by name. For the start-up, shut-down and watch tests.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/console/headless_console.h"
#include "kit/core/door.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scripted_line.h"
#include "tests/support/temp_dir.h"
#include "kit/core/session/session.h"

namespace hw::test {

struct SessionDoor {
    TempDir dir;
    ManualClock clock{10, 0, 0};
    ScriptedLine line;
    HeadlessConsole console;
    std::unique_ptr<Door> door;

    explicit SessionDoor(std::vector<std::string> args = {}) { SetArgs(std::move(args)); }

    void SetArgs(std::vector<std::string> args) {
        door = std::make_unique<Door>(clock, line, console, std::move(args), SessionHooks());
        door->errorLogPath = dir.File("HNGWRK.ERR");
    }
    CallerRecord& rec() { return door->rec; }

    /// RunDoor with body: the exit code.
    int Run(const std::function<void()>& body) { return RunDoor(*door, body); }

    /// True when some row of the local screen holds text.
    bool ScreenShows(const std::string& text) const {
        for (int r = 1; r <= 25; ++r)
            if (console.RowText(r).find(text) != std::string::npos) return true;
        return false;
    }

    /// A door configuration file with the given lines (CR LF ends); its path.
    std::string WriteConfig(const std::vector<std::string>& lines, const char* end = "\r\n",
                            const std::string& name = "DOOR.CFG") {
        std::string text;
        for (const std::string& l : lines) text += l + end;
        return dir.Write(name, text);
    }

    /// A 52-line DOOR.SYS with a caller on COM1 at 2400; lines replaced by number.
    std::string WriteDoorSys(const std::map<int, std::string>& lines = {},
                             const std::string& name = "DOOR.SYS") {
        std::map<int, std::string> l = {
            {1, "COM1:"}, {2, "2400"},    {3, "8"},         {4, "1"},          {5, "19200"},
            {6, "Y"},     {7, "N"},       {8, "Y"},         {9, "Y"},          {10, "JOHN SMITH"},
            {11, "Town"}, {15, "100"},    {16, "5"},        {17, "12-20-26"},  {18, "3600"},
            {19, "60"},   {20, "GR"},     {21, "23"},       {33, "C:\\BBS"},   {34, "C:\\GEN"},
            {44, "09:55"}};
        for (const auto& [n, text] : lines) l[n] = text;
        std::string text;
        for (int n = 1; n <= 52; ++n) text += (l.count(n) ? l[n] : std::string()) + "\r\n";
        return dir.Write(name, text);
    }
};

}  // namespace hw::test
