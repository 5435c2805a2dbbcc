// shared_file — a data file that the doors of several nodes change: read, changed and
// replaced while every node holds the same lock, so that no node's change is lost. Never
// waits without a bound.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/core/door.h"

namespace hw {

/// UpdateSharedFile's settings by name: UpdateSharedFile(door, "SCORES.DAT", change,
/// {.lockSeconds = 5}).
struct SharedFileOptions {
    /// How long to wait for the lock another node holds; past it the update is a run-time
    /// error 70 (Permission denied) naming the file, not a door that hangs.
    int32_t lockSeconds = 10;
    /// The most the file may hold; a larger one is run-time error 14 (Out of string space).
    size_t maxBytes = 16 * 1024 * 1024;
    /// The location code the error log shows for a fault of this update.
    int16_t location = 350;
};

/// Takes the lock of path (the file "<path>.lock" beside it, made when missing and never
/// removed, so that every node locks the same file), reads path ("" when it does not exist
/// yet), calls change with its bytes and replaces the file with what change returns, as
/// ReplaceFile does (the old file whole on any failure), then lets the lock go. The lock
/// is let go on every way out, a throw from change included. A fault is a run-time error
/// that goes to the error trap with the file named.
void UpdateSharedFile(Door& door, std::string_view path,
                      const std::function<std::string(std::string_view current)>& change,
                      const SharedFileOptions& options = {});

}  // namespace hw
