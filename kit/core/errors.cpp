// errors — the kit's one table of error numbers and texts, and the errno mapping.
#include "kit/core/errors.h"

#include <array>
#include <cerrno>

namespace hw {

namespace {

// One row of the table below. The text points at a string literal, so it lives as long as the
// program and needs no freeing.
struct ErrorEntry {
    int16_t number;
    const char* text;
};

// Numbers 1, 3, 4, 26, 29, 30 and 50 name faults in a program's control structure that this
// system cannot raise; they keep texts of their own so a log line never reads "Undefined".
constexpr std::array kErrorTexts{
    ErrorEntry{1, "Loop end without loop start"},
    ErrorEntry{2, "Syntax Error"},
    ErrorEntry{3, "Return without call"},
    ErrorEntry{4, "Out of data"},
    ErrorEntry{5, "Illegal Function Call"},
    ErrorEntry{6, "Overflow"},
    ErrorEntry{7, "Out of Memory"},
    ErrorEntry{9, "Subscript out of range"},
    ErrorEntry{10, "Duplicate Definition"},
    ErrorEntry{11, "Division by Zero"},
    ErrorEntry{13, "Type Mismatch"},
    ErrorEntry{14, "Out of String Space"},
    ErrorEntry{24, "Device Timeout"},
    ErrorEntry{26, "Loop start without loop end"},
    ErrorEntry{29, "Repeat without repeat end"},
    ErrorEntry{30, "Repeat end without repeat"},
    ErrorEntry{50, "Field overflow"},
    ErrorEntry{52, "Bad File Number"},
    ErrorEntry{53, "File not found"},
    ErrorEntry{54, "Bad File Mode"},
    ErrorEntry{55, "File already OPEN"},
    ErrorEntry{57, "Device I/O Error"},
    ErrorEntry{58, "File Already Exists"},
    ErrorEntry{61, "Disk Full"},
    ErrorEntry{62, "Input Past End"},
    ErrorEntry{63, "Bad record number"},
    ErrorEntry{64, "Bad file name"},
    ErrorEntry{68, "Device unavailable"},
    ErrorEntry{70, "Permission denied"},
    ErrorEntry{75, "Path/File access error"},
    ErrorEntry{76, "Path not found"},
};

}  // namespace

// Numbers have gaps (7 is followed by 9), so the rows are searched by number and not indexed by
// it: 53 gives "File not found", while 8 matches no row and falls through to the last return.
std::string ErrorText(int16_t number) {
    for (const ErrorEntry& e : kErrorTexts)
        if (e.number == number) return e.text;
    return "Undefined error";
}


// Takes the value as an argument instead of reading errno, so ReplaceFile can save the first
// failure, unlink its temporary, which may change errno, and still map the right cause.
int16_t ErrorNumberFromErrno(int e) {
    switch (e) {
        case ENOENT: return err::kFileNotFound;
        case ENOTDIR: return err::kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return err::kPermissionDenied;
        case ENOSPC:
        // A used-up quota counts as a full disk: both give 61.
        case EDQUOT: return err::kDiskFull;
        case EIO: return err::kDeviceIoError;
        case ENAMETOOLONG:
        case EINVAL: return err::kBadFileName;
        case EBADF: return err::kBadFileNumber;
        // Opening a directory for writing fails with EISDIR and gives 75, the number
        // OpenRegularFile also throws when a read-only open of one succeeds.
        case EISDIR:
        case ELOOP:
        case EBUSY: return err::kPathFileAccess;
        case ENXIO:
        case ENODEV: return err::kDeviceUnavailable;
        case ENOMEM: return err::kOutOfMemory;
        // Anything unlisted, such as EMFILE, becomes 57, so the result is never a number without a
        // text.
        default: return err::kDeviceIoError;
    }
}

// Call it straight after the failed call, since another library call may overwrite errno. The
// value is read before the throw unwinds, so an Fd closing on the way out cannot disturb it.
void ThrowErrno(int16_t location) { throw RuntimeError(ErrorNumberFromErrno(errno), location); }

}  // namespace hw
