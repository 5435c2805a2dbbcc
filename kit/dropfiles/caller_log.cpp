// caller_log — the hang-up entry of the node's caller log.
#include "kit/dropfiles/caller_log.h"

#include <cstdio>

#include "kit/core/numbers.h"
#include "kit/core/time_text.h"
#include "kit/dropfiles/binary_locations.h"
#include "kit/dropfiles/dos_path.h"

namespace hw {
namespace {

constexpr Field kText{0, kCallerLogTextLength};
constexpr Field kLineEnd{kCallerLogTextLength, 2};
// Stops the build if the text and its two-byte CR LF no longer fill the record exactly.
static_assert(kLineEnd.offset + kLineEnd.size == kCallerLogRecordLength);

// Builds the record in a buffer of its own and appends it whole, so out grows by
// kCallerLogRecordLength whatever the length of text.
void AppendRecord(std::vector<uint8_t>& out, std::string_view text) {
    std::vector<uint8_t> record(kCallerLogRecordLength);
    RecordBuffer b(record);
    b.PutText(kText, text);
    b.PutText(kLineEnd, "\r\n");
    out.insert(out.end(), record.begin(), record.end());
}

}  // namespace

// Node 3 adds "3" to the end of callerLogPath; a node number of zero or below leaves the path as
// it is.
std::string CallerLogName(const CallerRecord& rec) {
    return rec.nodeNumber > 0 ? rec.callerLogPath + Digits(rec.nodeNumber) : rec.callerLogPath;
}

std::vector<uint8_t> CallerLogEntry(const CallerRecord& rec, const LocalTime& now) {
    // A count of zero or more gets a blank where the minus sign would stand: 12 gives "Minutes
    // Used: 12", -3 gives "Minutes Used:-3".
    std::string used = rec.minutesUsed < 0 ? Digits(rec.minutesUsed) : " " + Digits(rec.minutesUsed);
    std::string when = ShortDateText(now) + " (" + HourMinuteText(now) + ") (" +
                       Digits(rec.nodeNumber) + ") " + Trim(rec.userName) + " Off Normally";
    std::vector<uint8_t> out;
    out.reserve(4 * kCallerLogRecordLength);
    AppendRecord(out, "      Logged off from (" + rec.doorTitle + ")");
    AppendRecord(out, "      Minutes Used:" + used);
    AppendRecord(out, when);
    AppendRecord(out, std::string(kCallerLogTextLength, '*'));
    return out;
}

// Only fills in the request and writes nothing itself; the node number joins the name before
// LinuxPath converts it.
RecordWrite CallerLogWrite(const CallerRecord& rec, const LocalTime& now, const EnvLookup& env) {
    RecordWrite w;
    w.path = LinuxPath(CallerLogName(rec), env);
    w.bytes = CallerLogEntry(rec, now);
    w.appendRecordLength = kCallerLogRecordLength;
    w.location = loc::kCallerLog;
    return w;
}

}  // namespace hw
