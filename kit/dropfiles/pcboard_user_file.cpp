// pcboard_user_file — reading and rebuilding the caller's user record.
#include "kit/dropfiles/pcboard_user_file.h"

#include "kit/dropfiles/binary_locations.h"
#include "kit/dropfiles/dos_path.h"
#include "kit/dropfiles/record_buffer.h"

namespace hw {
namespace {

constexpr Field kCity{25, 24};
constexpr Field kDataPhone{61, 13};
constexpr Field kHomePhone{74, 13};
constexpr Field kLastCallDate{87, 6};
constexpr Field kExpertMode{98, 1};
constexpr Field kDefaultProtocol{99, 1};
constexpr Field kLastScanDate{101, 6};
constexpr Field kSecurityLevel{107, 1};
constexpr Field kTimesOn{108, 2};
constexpr Field kPageLength{110, 1};
constexpr Field kUploadCount{111, 2};
constexpr Field kDownloadCount{113, 2};
constexpr Field kUserComment{123, 30};
constexpr Field kMinutesUsedToday{183, 2};
constexpr Field kExpirationDate{185, 6};

constexpr Field kAllFields[] = {kCity,         kDataPhone,     kHomePhone,    kLastCallDate,
                                kExpertMode,   kDefaultProtocol, kLastScanDate, kSecurityLevel,
                                kTimesOn,      kPageLength,    kUploadCount,  kDownloadCount,
                                kUserComment,  kMinutesUsedToday, kExpirationDate};
static_assert(FieldsFit(kAllFields, kUserRecordLength));

// Characters start..start+len-1 (from 1) of s, as far as s has them.
std::string Mid(std::string_view s, size_t start, size_t len) {
    if (start > s.size()) return {};
    return std::string(s.substr(start - 1, len));
}

bool IsMmddyy(std::string_view d) { return d.size() == 8 && d[2] == '-' && d[5] == '-'; }

}  // namespace

std::string YymmddToMmddyy(std::string_view t) {
    return Mid(t, 3, 2) + "-" + Mid(t, 5, 2) + "-" + Mid(t, 1, 2);
}

std::string MmddyyToYymmdd(std::string_view d) {
    std::string_view last2 = d.size() >= 2 ? d.substr(d.size() - 2) : d;
    return std::string(last2) + Mid(d, 1, 2) + Mid(d, 4, 2);
}

uint8_t ByteValue(int32_t value, int16_t location) {
    if (value < 0 || value > 255) throw RuntimeError(err::kIllegalFunctionCall, location);
    return static_cast<uint8_t>(value);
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
    if (which == UserFields::All) {
        rec.city = b.GetTrimmed(kCity);
        rec.dataPhone = b.GetTrimmed(kDataPhone);
        rec.homePhone = b.GetTrimmed(kHomePhone);
    }
    rec.lastCallDate = YymmddToMmddyy(b.GetTrimmed(kLastCallDate));
    if (which == UserFields::All) {
        rec.expertModeText = b.GetText(kExpertMode);
        rec.defaultProtocol = b.GetText(kDefaultProtocol);
    }
    rec.lastScanDate = b.GetText(kLastScanDate);
    if (which == UserFields::All) {
        rec.securityLevel = b.GetByte(kSecurityLevel);
        rec.timesOn = b.GetLe16(kTimesOn);
        rec.pageLength = b.GetByte(kPageLength);
        rec.uploadCount = b.GetLe16(kUploadCount);
        rec.downloadCount = b.GetLe16(kDownloadCount);
        rec.userComment = b.GetText(kUserComment);
        rec.minutesUsedToday = b.GetLe16(kMinutesUsedToday);
    }
    rec.expirationDate = b.GetText(kExpirationDate);
}

std::vector<uint8_t> BuildUserRecord(const Door& door) {
    const CallerRecord& rec = door.rec;
    std::vector<uint8_t> image = door.drop.userRecord;
    image.resize(kUserRecordLength, 0);
    RecordBuffer b(image);
    b.PutByte(kSecurityLevel, ByteValue(rec.securityLevel, loc::kUserFileWrite));
    b.PutByte(kPageLength, ByteValue(rec.pageLength, loc::kUserFileWrite));
    b.PutText(kCity, rec.city);
    b.PutText(kDataPhone, rec.dataPhone);
    b.PutText(kHomePhone, rec.homePhone);
    // A date the reader could not read as YYMMDD (a blank one, say) gives no MM-DD-YY to turn
    // back; its bytes stay as read rather than becoming dashes.
    if (IsMmddyy(rec.lastCallDate)) b.PutText(kLastCallDate, MmddyyToYymmdd(rec.lastCallDate));
    b.PutText(kExpertMode, rec.expertModeText);
    b.PutText(kDefaultProtocol, rec.defaultProtocol);
    b.PutText(kLastScanDate, rec.lastScanDate);
    b.PutLe16(kTimesOn, rec.timesOn);
    b.PutLe16(kUploadCount, static_cast<int16_t>(rec.uploadCount));  // low 16 bits
    b.PutLe16(kDownloadCount, static_cast<int16_t>(rec.downloadCount));
    b.PutText(kUserComment, rec.userComment);
    b.PutText(kExpirationDate, rec.expirationDate);
    return image;
}

}  // namespace hw
