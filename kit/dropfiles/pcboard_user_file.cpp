// pcboard_user_file — reading and rebuilding the caller's user record.
#include "kit/dropfiles/pcboard_user_file.h"

#include "kit/dropfiles/binary_locations.h"
#include "kit/dropfiles/dos_path.h"
#include "kit/dropfiles/record_table.h"

namespace hw {
namespace {

using namespace records;
using namespace records::codec;

// The uses of the record: two readings and the one write-back, the same under both formats.
constexpr Uses kAll = 1;        // for PCBOARD.SYS: every field of the record the kit knows
constexpr Uses kDates = 2;      // for USERS.SYS: the three dates only
constexpr Uses kWriteBack = 4;  // the write-back
constexpr Uses kNone = 0;

// Characters start..start+len-1 (from 1) of s, as far as s has them.
std::string Mid(std::string_view s, size_t start, size_t len) {
    if (start > s.size()) return {};
    return std::string(s.substr(start - 1, len));
}

bool IsMmddyy(std::string_view d) { return d.size() == 8 && d[2] == '-' && d[5] == '-'; }

// 87: YYMMDD in the file, MM-DD-YY in the record. A date the reader could not read as
// YYMMDD (a blank one, say) gives no MM-DD-YY to turn back; its bytes stay as read rather
// than becoming dashes.
void ReadYymmdd(CallerRecord& rec, TextMember m, const RecordBuffer& b, Field f, int16_t) {
    rec.*m = YymmddToMmddyy(b.GetTrimmed(f));
}
void WriteYymmdd(const WriteContext& c, TextMember m, RecordBuffer& b, Field f) {
    if (IsMmddyy(c.rec.*m)) b.PutText(f, MmddyyToYymmdd(c.rec.*m));
}

constexpr FieldCodec<std::string> YymmddDate{ReadYymmdd, WriteYymmdd};

using R = CallerRecord;
constexpr RecordRow kRows[] = {
    // offset, width  codec        member                 read            written
    {{25, 24},  TrimmedText,  &R::city,              kAll,           kWriteBack},
    {{61, 13},  TrimmedText,  &R::dataPhone,         kAll,           kWriteBack},
    {{74, 13},  TrimmedText,  &R::homePhone,         kAll,           kWriteBack},
    {{87, 6},   YymmddDate,   &R::lastCallDate,      kAll | kDates,  kWriteBack},
    {{98, 1},   Text,         &R::expertModeText,    kAll,           kWriteBack},
    {{99, 1},   Text,         &R::defaultProtocol,   kAll,           kWriteBack},
    {{101, 6},  Text,         &R::lastScanDate,      kAll | kDates,  kWriteBack},
    {{107, 1},  Byte32,       &R::securityLevel,     kAll,           kWriteBack},
    {{108, 2},  Le16,         &R::timesOn,           kAll,           kWriteBack},
    {{110, 1},  Byte,         &R::pageLength,        kAll,           kWriteBack},
    {{111, 2},  Le16Low,      &R::uploadCount,       kAll,           kWriteBack},
    {{113, 2},  Le16Low,      &R::downloadCount,     kAll,           kWriteBack},
    {{123, 30}, Text,         &R::userComment,       kAll,           kWriteBack},
    {{183, 2},  Le16,         &R::minutesUsedToday,  kAll,           kNone},
    {{185, 6},  Text,         &R::expirationDate,    kAll | kDates,  kWriteBack},
};
static_assert(TableFits(kRows, kUserRecordLength));

}  // namespace

std::string YymmddToMmddyy(std::string_view t) {
    return Mid(t, 3, 2) + "-" + Mid(t, 5, 2) + "-" + Mid(t, 1, 2);
}

std::string MmddyyToYymmdd(std::string_view d) {
    std::string_view last2 = d.size() >= 2 ? d.substr(d.size() - 2) : d;
    return std::string(last2) + Mid(d, 1, 2) + Mid(d, 4, 2);
}

void ReadUserRecord(Door& door, UserFields which) {
    CallerRecord& rec = door.rec;
    if (rec.userRecordNumber < 1) throw RuntimeError(err::kBadRecordNumber, loc::kUserFileRead);
    std::string onDisk = LinuxPath(rec.usersFilePath, door.env);
    RecordRead r = ReadRecord(onDisk, kUserRecordLength, rec.userRecordNumber, loc::kUserFileRead);
    const int64_t offset = (static_cast<int64_t>(rec.userRecordNumber) - 1) *
                           static_cast<int64_t>(kUserRecordLength);
    // A record that starts past the end of the file is no caller of this board: reading it
    // gives nothing but zero bytes, and writing it back would add a junk caller and a gap
    // of zero records to the user file.
    if (offset >= r.fileLength) throw RuntimeError(err::kBadRecordNumber, loc::kUserFileRead);
    door.drop.userRecord = std::move(r.bytes);
    door.drop.userFilePath = onDisk;
    door.drop.userRecordOffset = offset;

    RecordBuffer b(door.drop.userRecord);
    DecodeRecord(rec, kRows, b, which == UserFields::All ? kAll : kDates, loc::kUserFileRead);
}

std::vector<uint8_t> BuildUserRecord(const Door& door) {
    return EncodeRecord(door.drop.userRecord, kUserRecordLength, kRows,
                        {door.rec, LocalTime{}, loc::kUserFileWrite}, kWriteBack);
}

}  // namespace hw
