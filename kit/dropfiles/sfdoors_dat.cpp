// sfdoors_dat — SFDOORS.DAT, a text file of up to 33 lines read trimmed. Flags are the words
// TRUE and FALSE, a connect speed of 0 means a local caller, the logon time is in seconds
// since midnight. Written back with 32 lines, 33 when the last one is set.
#include "kit/dropfiles/sfdoors_dat.h"

#include <cstdint>

#include "kit/core/numbers.h"
#include "kit/dropfiles/open_drop_file.h"
#include "kit/dropfiles/line_file.h"

namespace hw {
namespace {

using namespace lines;
using namespace lines::codec;

constexpr int16_t kReadLocation = 120;
constexpr int16_t kWriteLocation = 121;
constexpr std::size_t kTimeLine = 16;

// 5: the connect speed; 0 (or no number at all) is a local caller.
void ReadSpeed(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = NumericValue(line) != 0 ? std::string(line) : std::string("LOCAL");
}
Written WriteSpeed(const Door& door, TextField f) {
    return door.rec.*f == "LOCAL" ? std::string("0") : door.rec.*f;
}

// 10: TRUE in any case turns colour on; anything else leaves it as it was.
void ReadColorFlag(Door& door, TextField f, std::string_view line, int16_t) {
    door.rec.*f = std::string(line);
    if (Upper(line) == "TRUE") {
        door.rec.ansiMode = -1;
        door.rec.ansiTerminal = -1;
    }
}

// 15: seconds since midnight; logonTimeText shows them as H:M without leading zeros.
// logonMinute stays the minute the door started.
void ReadLogonSeconds(Door& door, Int32Field f, std::string_view line, int16_t) {
    int32_t seconds = ClampToInt32(line);
    door.rec.*f = seconds;
    door.rec.logonTimeText = Digits(seconds / 3600) + ":" + Digits(seconds % 3600 / 60);
}

// 16: a time in seconds that the kit keeps in minutes (sfTimeValue) and writes back as
// sfTimeValue x 60. A value that is no whole number of minutes would not survive that,
// so while sfTimeValue is what was read the line goes back exactly as it came.
int32_t MinutesOf(std::string_view line) { return ClampedInt32(NumericValue(line) / 60); }
void ReadTimeValue(Door& door, Int32Field f, std::string_view line, int16_t) {
    door.rec.*f = MinutesOf(line);
}
Written WriteTimeValue(const Door& door, Int32Field f) {
    const std::vector<std::string>& read = door.drop.textLines;
    if (read.size() >= kTimeLine && MinutesOf(read[kTimeLine - 1]) == door.rec.*f)
        return read[kTimeLine - 1];
    return Digits(int64_t{door.rec.*f} * 60);
}

// 21: TRUE in any case marks an error-correcting connection; written TRUE or FALSE.
void ReadErrorCorrected(Door& door, Int16Field f, std::string_view line, int16_t) {
    if (Upper(line) == "TRUE") door.rec.*f = 1;
}
Written WriteErrorCorrected(const Door& door, Int16Field f) {
    return std::string(door.rec.*f == 1 ? "TRUE" : "FALSE");
}

constexpr LineCodec<std::string> Speed{ReadSpeed, WriteSpeed};
constexpr LineCodec<std::string> ColorFlag{ReadColorFlag, WriteText};
constexpr LineCodec<int32_t> LogonSeconds{ReadLogonSeconds, WriteInt32};
constexpr LineCodec<int32_t> TimeValue{ReadTimeValue, WriteTimeValue};
constexpr LineCodec<int16_t> ErrorCorrected{ReadErrorCorrected, WriteErrorCorrected};

using R = CallerRecord;
constexpr LineRow kLines[] = {
    {Int16, &R::userRecordNumber},          // 1: user record number
    {Text, &R::userName},                   // 2: caller's name
    {Text, &R::password},                   // 3: password
    {Text, &R::firstName},                  // 4: first name
    {Speed, &R::baudText},                  // 5: connect speed, 0 local
    {Int16, &R::comPort},                   // 6: port number
    {MinutesLeft, &R::minutesLeft},         // 7: minutes left
    {Int32, &R::extraNumber8},              // 8: (kept)
    {Text, &R::extraText2},                 // 9: (kept)
    {ColorFlag, &R::colorFlagText},         // 10: colour graphics, TRUE/FALSE
    {Int32, &R::securityLevel},             // 11: security level
    {Int32, &R::uploadCount},               // 12: uploads
    {Int32, &R::downloadCount},             // 13: downloads
    {Int16, &R::timeAllowed},               // 14: time allowed
    {LogonSeconds, &R::logonSeconds},       // 15: logon time, seconds since midnight
    {TimeValue, &R::sfTimeValue},           // 16: a time in seconds
    {Text, &R::extraText19},                // 17: (kept)
    {Text, &R::extraText10},                // 18: (kept)
    {Text, &R::extraText16},                // 19: (kept)
    {Text, &R::extraText15},                // 20: (kept)
    {ErrorCorrected, &R::errorCorrected},   // 21: error-correcting, TRUE/FALSE
    {Text, &R::extraText12},                // 22: (kept)
    {Text, &R::extraText11},                // 23: (kept)
    {Int16, &R::nodeNumber},                // 24: node number
    {Int32, &R::extraNumber4},              // 25: (kept)
    {Int32, &R::filesDownloadedToday},      // 26: files downloaded today
    {Int32, &R::maxDailyDownloadK},         // 27: daily K limit
    {Int32, &R::dailyDownloadK},            // 28: K downloaded today
    {Int32, &R::uploadKTotal},              // 29: K uploaded
    {Int32, &R::downloadKTotal},            // 30: K downloaded
    {Text, &R::homePhone},                  // 31: home phone
    {Text, &R::city},                       // 32: city
    {TextEndIfEmpty, &R::extraText8},       // 33: (kept; only when set)
};
static_assert(std::size(kLines) == 33);

constexpr LineFormat kFormat{kLines, Trimming::Blanks, kReadLocation, kWriteLocation};

}  // namespace

void ReadSfdoorsDat(Door& door) {
    CallerRecord& rec = door.rec;
    rec.localDisplay = -1;
    rec.lastCallDate = TodayMmDdYy(door);
    StampLogonNow(door);
    rec.timesOn = 1;
    std::string path = OpenDropFile(door, DropPathToOpen(door), kReadLocation);
    ReadFormat(door, kFormat, path);
}

void WriteSfdoorsDat(Door& door) { WriteFormat(door, kFormat); }

}  // namespace hw
