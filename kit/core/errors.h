// errors — the two exceptions the kit uses to leave a routine: RuntimeError carries a kit
// error number and location code to the error trap; DoorEnded carries the exit code of a
// door that has finished; and the one table of error numbers and their texts. Nothing here
// prints or logs.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace hw {

/// A run-time fault with the kit's error number (53 file not found, 62 input past end, ...)
/// and the location code of the step that raised it. detail, when set, is the line the trap
/// shows under the error's text: the file concerned and what the kit expected of it.
struct RuntimeError : std::exception {
    int16_t number{0};
    int16_t location{0};
    std::string detail;
    RuntimeError(int16_t n, int16_t loc, std::string detailLine = {})
        : number(n), location(loc), detail(std::move(detailLine)) {}
    const char* what() const noexcept override { return "hingework run-time error"; }
};

/// Thrown by EndDoor, ErrorTrap and the early exits of start-up after their last effect;
/// caught only by RunDoor, which returns the code as the process exit code.
struct DoorEnded {
    int code{0};
};

/// Kit error numbers used by name in the code.
namespace err {
inline constexpr int16_t kIllegalFunctionCall = 5;
inline constexpr int16_t kOverflow = 6;
inline constexpr int16_t kOutOfMemory = 7;
inline constexpr int16_t kSubscriptOutOfRange = 9;
inline constexpr int16_t kOutOfStringSpace = 14;
inline constexpr int16_t kBadFileNumber = 52;
inline constexpr int16_t kFileNotFound = 53;
inline constexpr int16_t kDeviceIoError = 57;
inline constexpr int16_t kDiskFull = 61;
inline constexpr int16_t kInputPastEnd = 62;
inline constexpr int16_t kBadRecordNumber = 63;
inline constexpr int16_t kBadFileName = 64;
inline constexpr int16_t kDeviceUnavailable = 68;
inline constexpr int16_t kPermissionDenied = 70;
inline constexpr int16_t kPathFileAccess = 75;
inline constexpr int16_t kPathNotFound = 76;
}  // namespace err

/// The kit's text for an error number ("File not found"; "Undefined error" when unknown).
std::string ErrorText(int16_t number);

/// The kit error number for an errno value (ENOENT -> 53, EACCES -> 70, ENOSPC -> 61, ...).
int16_t ErrorNumberFromErrno(int errnoValue);

/// Throws RuntimeError for the current errno at the given location.
[[noreturn]] void ThrowErrno(int16_t location);

}  // namespace hw
