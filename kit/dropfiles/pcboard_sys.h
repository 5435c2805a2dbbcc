// pcboard_sys — PCBOARD.SYS (kind 1): its reader and writer, and the pieces of both that
// USERS.SYS shares (the connect speed test, the fields, the exit and hang-up records).
//
// One record of 128 bytes. Flag texts are "-1" (yes) or " 0" (no); texts are blank-padded;
// numbers are little-endian int16; the node number is one byte; the port is one digit.
// A longer file keeps its bytes after the record; a shorter one reads as zero bytes there.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/core/door.h"
#include "kit/dropfiles/record_buffer.h"

namespace hw {

inline constexpr size_t kPcboardSysLength = 128;

/// The kind 1 reader: PCBOARD.SYS, then PCBOARD.DAT, then the caller's user record. A blank
/// connect speed (what a hang-up leaves) ends the program at once with exit code 0, with no
/// message and nothing written.
void ReadPcboardSys(Door& door);

/// The kind 1 writer: the user record, then PCBOARD.SYS (the exit record, or with
/// hangUpAfterExit the hang-up record and a caller-log entry). Every image is built before
/// the first byte is written, so a value that does not fit stops it with no file changed.
void WritePcboardSys(Door& door);

/// Which PCBOARD.SYS fields a format takes and sets.
enum class PcboardFields : uint8_t {
    All = 0,       ///< PCBOARD.SYS as the drop file
    BesideUsers = 1,  ///< under USERS.SYS: no password, full name, minutes used or language
};

/// baudText (offset 18, trimmed, upper case) and lockedRateText (offset 13); false when the
/// connect speed is blank.
bool TakeConnectSpeed(CallerRecord& rec, RecordBuffer& pcb);
/// The remaining fields, in offset order.
void TakePcboardFields(CallerRecord& rec, RecordBuffer& pcb, PcboardFields which);
/// The kept record with the normal-exit fields set.
std::vector<uint8_t> BuildPcboardExitRecord(const Door& door, PcboardFields which);
/// The four flag texts, the sysop-next character and 119 blanks.
std::vector<uint8_t> BuildPcboardHangUpRecord(const Door& door);

/// Throws DoorEnded{0}: the end of a program whose drop file holds no caller.
[[noreturn]] void EndWithoutCaller();

}  // namespace hw
