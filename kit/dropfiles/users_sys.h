// users_sys — USERS.SYS (kind 2): its reader and writer. It comes with a PCBOARD.SYS in the
// same directory and the board's PCBOARD.DAT and user file, all read and written back too.
//
// A block at the start of the file: an int16 version, then the caller's account. Versions
// below 1500 have 258 bytes, 1500 and later 285 with the alias at the end. Texts may be
// padded with blanks or zero bytes; numbers are little-endian; a byte is 0-255.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/core/clock.h"
#include "kit/core/door.h"

namespace hw {

inline constexpr size_t kUsersSysShortBlock = 258;
inline constexpr size_t kUsersSysLongBlock = 285;
inline constexpr int16_t kUsersSysAliasVersion = 1500;

/// The kind 2 reader: PCBOARD.SYS beside the file (under 128 bytes: "Error reading
/// PCBOARD.SYS" on the local screen, 4 seconds, exit code 0; a blank connect speed: exit
/// code 0 at once), PCBOARD.DAT, the three dates of the user record, then the block.
void ReadUsersSys(Door& door);

/// The kind 2 writer: the user record, PCBOARD.SYS (with a hang-up, the hang-up record and,
/// on a line, the caller-log entry), then the block. Every image is built first, so a value
/// that does not fit stops the write-back with no file changed.
void WriteUsersSys(Door& door);

/// Days counted so that 1 January 1900 is day 1, by the board's formula (four-digit year),
/// as the low 16 bits stored in the block.
int16_t DayNumber(int32_t year, int32_t month, int32_t day);

/// The day number of a YYMMDD date. A real date (month 1-12, day 1-31) with a year below 80
/// is taken as 20YY; anything else as 19YY, so that 000000 ("none") stays day 0.
int16_t YymmddDayNumber(std::string_view yymmdd);

/// The block with the written fields set (hangUp: the exit that hangs up).
std::vector<uint8_t> BuildUsersSysBlock(const Door& door, const LocalTime& now);

}  // namespace hw
