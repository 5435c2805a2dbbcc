// pcboard_fixture_door — see the header.
#include "tests/support/pcboard_fixture_door.h"

namespace hw::test {

NodeDoor::NodeDoor(const TempDir& dir) : DoorRig({.time = {10, 10, 0}, .dir = dir.path()}) {
    door.rec.doorStartMinute = 600;
}

}  // namespace hw::test
