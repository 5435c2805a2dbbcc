// caller_log — the hang-up entry of the node's caller log.
#include "kit/dropfiles/caller_log.h"

#include <cstdio>

#include "kit/core/numbers.h"
#include "kit/dropfiles/binary_locations.h"
#include "kit/dropfiles/dos_path.h"

namespace hw {
namespace {

constexpr Field kText{0, kCallerLogTextLength};
constexpr Field kLineEnd{kCallerLogTextLength, 2};
static_assert(kLineEnd.offset + kLineEnd.size == kCallerLogRecordLength);

void AppendRecord(std::vector<uint8_t>& out, std::string_view text) {
    std::vector<uint8_t> record(kCallerLogRecordLength);
    RecordBuffer b(record);
    b.PutText(kText, text);
    b.PutText(kLineEnd, "\r\n");
    out.insert(out.end(), record.begin(), record.end());
}

std::string TwoDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n % 100);
    return buf;
}

}  // namespace

std::string CallerLogName(const CallerRecord& rec) {
    return rec.nodeNumber > 0 ? rec.callerLogPath + Digits(rec.nodeNumber) : rec.callerLogPath;
}

std::vector<uint8_t> CallerLogEntry(const CallerRecord& rec, const LocalTime& now) {
    std::string used = rec.minutesUsed < 0 ? Digits(rec.minutesUsed) : " " + Digits(rec.minutesUsed);
    std::string when = TwoDigits(now.month) + "-" + TwoDigits(now.day) + "-" + TwoDigits(now.year) +
                       " (" + TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ") (" +
                       Digits(rec.nodeNumber) + ") " + Trim(rec.userName) + " Off Normally";
    std::vector<uint8_t> out;
    out.reserve(4 * kCallerLogRecordLength);
    AppendRecord(out, "      Logged off from (" + rec.doorTitle + ")");
    AppendRecord(out, "      Minutes Used:" + used);
    AppendRecord(out, when);
    AppendRecord(out, std::string(kCallerLogTextLength, '*'));
    return out;
}

RecordWrite CallerLogWrite(const CallerRecord& rec, const LocalTime& now) {
    RecordWrite w;
    w.path = LinuxPath(CallerLogName(rec));
    w.bytes = CallerLogEntry(rec, now);
    w.appendRecordLength = kCallerLogRecordLength;
    w.location = loc::kCallerLog;
    return w;
}

}  // namespace hw
