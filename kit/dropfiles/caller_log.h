// caller_log — the entry a door that hangs up adds to the node's caller log. Builds the
// bytes and names the file; the write itself goes with the rest of the write-back.
//
// The log is a file of 64-byte records: 62 characters (cut or blank-padded), CR, LF. An
// entry is four records placed after the last whole record of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/core/caller_record.h"
#include "kit/core/clock.h"
#include "kit/core/environment.h"
#include "kit/dropfiles/record_buffer.h"

namespace hw {

inline constexpr size_t kCallerLogRecordLength = 64;
inline constexpr size_t kCallerLogTextLength = 62;

/// callerLogPath followed by the node number in decimal when it is above 0.
std::string CallerLogName(const CallerRecord& rec);

/// The four records: "Logged off from (title)", "Minutes Used: n", the date, time, node and
/// name line ending " Off Normally", and 62 asterisks.
std::vector<uint8_t> CallerLogEntry(const CallerRecord& rec, const LocalTime& now);

/// The write that appends the entry to the log file on this system (created when missing).
RecordWrite CallerLogWrite(const CallerRecord& rec, const LocalTime& now, const EnvLookup& env);

}  // namespace hw
