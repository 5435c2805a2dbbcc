// pcboard_fixture_door — a Door for unit tests of the PCBoard files: the seams the readers
// and writers need (a manual clock, a scripted line, a headless console), nothing more.
#pragma once

#include <string>

#include "kit/console/headless_console.h"
#include "kit/core/door.h"
#include "tests/support/manual_clock.h"
#include "tests/support/pcboard_fixture.h"
#include "tests/support/scripted_line.h"
#include "tests/support/temp_dir.h"
#include "kit/core/session/session.h"

namespace hw::test {

/// A door for a node's files: the clock at 10:10 on 22 December 2026 (the fixture's caller
/// logged on at 10:00), a scripted line, a headless console, the error log in the directory,
/// and PCBDAT unset.
struct NodeDoor {
    explicit NodeDoor(const TempDir& dir);
    /// dropFilePath (upper-cased, as start-up leaves it) and the name as given.
    void SetDropFile(const std::string& path);

    ScopedEnv noPcbDat{"PCBDAT", nullptr};
    ManualClock clock{10, 10, 0};
    ScriptedLine line;
    HeadlessConsole console;
    Door door{clock, line, console, {}, SessionHooks()};
};

}  // namespace hw::test
