// pcboard_fixture_door — the PCBoard files' door: the rig working in the node's directory,
// the clock at 10:10 on 22 December 2026 (the fixture's caller logged on at 10:00), and
// PCBDAT unset in the process for as long as it lives.
#pragma once

#include <string>

#include "tests/support/door_rig.h"
#include "tests/support/pcboard_fixture.h"

namespace hw::test {

struct NodeDoor : DoorRig<> {
    explicit NodeDoor(const TempDir& dir);
    /// dropFilePath (upper-cased, as start-up leaves it) and the name as given.
    void SetDropFile(const std::string& path) { test::SetDropFile(door, path); }

    ScopedEnv noPcbDat{"PCBDAT", nullptr};
};

}  // namespace hw::test
