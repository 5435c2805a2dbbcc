// binary_locations — the location codes the binary drop files report to the error log, one
// per file and direction, so that a sysop can tell from HNGWRK.ERR which file failed.
#pragma once

#include <cstdint>

namespace hw::loc {

inline constexpr int16_t kPcboardSysRead = 50;      ///< PCBOARD.SYS as the drop file
inline constexpr int16_t kPcboardDat = 51;          ///< PCBOARD.DAT
inline constexpr int16_t kUserFileRead = 52;        ///< the caller's record of the user file
inline constexpr int16_t kUserFileWrite = 55;       ///< its write-back (and its byte values)
inline constexpr int16_t kPcboardSysWrite = 56;     ///< PCBOARD.SYS write-back
inline constexpr int16_t kCallerLog = 57;           ///< the node's caller log
inline constexpr int16_t kPcboardSysBesideUsers = 60;  ///< PCBOARD.SYS read for USERS.SYS
inline constexpr int16_t kUsersSysRead = 61;        ///< USERS.SYS
inline constexpr int16_t kUsersSysWrite = 65;       ///< its write-back (and its byte values)

}  // namespace hw::loc
