// pcboard_fixture_door — see the header.
#include "tests/support/pcboard_fixture_door.h"

#include "kit/core/numbers.h"

namespace hw::test {

NodeDoor::NodeDoor(const TempDir& dir) {
    door.errorLogPath = dir.File("HNGWRK.ERR");
    door.rec.doorStartMinute = 600;
}

void NodeDoor::SetDropFile(const std::string& path) {
    door.rec.dropFilePath = Upper(path);
    door.drop.dropFilePathAsGiven = path;
}

}  // namespace hw::test
