// door — RunDoor and the guard's trap.
#include "kit/core/door.h"

#include <exception>

namespace hw {

int RunDoor(Door& door, const std::function<void()>& body) {
    try {
        try {
            body();
        } catch (const RuntimeError& e) {
            detail::TrapRuntimeError(door, e);
        }
    } catch (const DoorEnded& ended) {
        return ended.code;
    }
    return door.exitCode;
}

namespace detail {
void TrapRuntimeError(Door& door, const RuntimeError& e) {
    door.hooks.trap(door, e);
    std::terminate();  // the trap ends the door by throwing DoorEnded; it never returns
}
}  // namespace detail

}  // namespace hw
