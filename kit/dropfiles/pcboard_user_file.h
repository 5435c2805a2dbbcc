// pcboard_user_file — the caller's record in the board's user file (named by PCBOARD.DAT
// line 29): read at start-up, kept, and written back in place. Never touches another record.
//
// Fixed records of 400 bytes; record n (from 1) starts at byte (n - 1) x 400. Texts are
// space-padded; dates are YYMMDD; numbers are little-endian; level and page length are bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/core/door.h"

namespace hw {

inline constexpr size_t kUserRecordLength = 400;

/// Which fields a reader takes from the user record.
enum class UserFields : uint8_t {
    All = 0,    ///< PCBOARD.SYS: every field of the record the kit knows
    Dates = 1,  ///< USERS.SYS: only the last call, last scan and expiration dates
};

/// Reads record rec.userRecordNumber of the user file rec.usersFilePath into
/// door.drop.userRecord (remembering its file and offset) and takes the fields. A record
/// number below 1, or one whose record starts past the end of the file, is RuntimeError 63;
/// a file that cannot be opened, its mapped errno number.
void ReadUserRecord(Door& door, UserFields which);

/// The kept record with the written fields set from the caller record. A security level or
/// page length outside 0-255 does not fit its byte: RuntimeError 5, before anything is written.
std::vector<uint8_t> BuildUserRecord(const Door& door);

/// YYMMDD (blanks trimmed) to MM-DD-YY, character by character.
std::string YymmddToMmddyy(std::string_view yymmdd);
/// MM-DD-YY back to YYMMDD.
std::string MmddyyToYymmdd(std::string_view mmddyy);

}  // namespace hw
