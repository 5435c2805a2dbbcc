// errors — the errno to kit error number table.
#include "kit/core/errors.h"

#include <cerrno>

namespace hw {

int16_t ErrorNumberFromErrno(int e) {
    switch (e) {
        case ENOENT: return err::kFileNotFound;
        case ENOTDIR: return err::kPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return err::kPermissionDenied;
        case ENOSPC:
        case EDQUOT: return err::kDiskFull;
        case EIO: return err::kDeviceIoError;
        case ENAMETOOLONG:
        case EINVAL: return err::kBadFileName;
        case EBADF: return err::kBadFileNumber;
        case EISDIR:
        case ELOOP:
        case EBUSY: return err::kPathFileAccess;
        case ENXIO:
        case ENODEV: return 68;  // device unavailable
        case ENOMEM: return 7;   // out of memory
        default: return err::kDeviceIoError;
    }
}

void ThrowErrno(int16_t location) { throw RuntimeError(ErrorNumberFromErrno(errno), location); }

}  // namespace hw
