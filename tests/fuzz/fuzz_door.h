// fuzz_door — what the fuzz targets share: one scratch directory for the whole run, a door
// built from the test doubles around it, and a way to run a kit call that may end the door.
// Only the fuzz targets use it; it never touches a file outside its directory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tests/support/door_rig.h"

namespace hw::fuzz {

/// The scratch directory of this process, emptied by Reset.
const test::TempDir& Scratch();
/// Removes every file of the scratch directory.
void Reset();

/// The rig working in the scratch directory (its error log there too).
struct FuzzDoor : test::DoorRig<> {
    explicit FuzzDoor(std::vector<std::string> args = {});
};

/// Runs f; false when it ended the door (DoorEnded, as the error trap does). Anything else
/// that escapes is a fault and reaches the fuzzer.
bool Returns(const std::function<void()>& f);

/// Stops the run with a message: an invariant the kit must keep was broken.
[[noreturn]] void Fail(std::string_view what);

/// The part of data before the first occurrence of mark, and the rest after it; without the
/// mark, nullopt-like: first is empty and found false.
struct Parts {
    bool found{false};
    std::string_view before;
    std::string_view after;
};
Parts SplitAt(std::string_view data, std::string_view mark);

}  // namespace hw::fuzz
